// Image inputs fed by connected textures: "file" nodes through their image, any other texture through
// Viewport 2.0's texture baking.
#include "nodes/attributemapping.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <maya/MPlug.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include "morvane/framework/inputimage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

// Turns whatever texture is connected to an image input into an engine image. The entry point
// resets an unconnected input, reads a "file" node's pixels in memory and has other textures baked
// by Viewport 2.0. Both readers check size and format and then hand over to setInputImage, which
// leaves the input alone if its pixels are unchanged. Data moves from Maya to the engine and not
// back. The pixel buffers are released by the readers after setInputImage has returned.
constexpr std::uint8_t FormatRgba8 = 0x00;
constexpr std::uint8_t FormatRgba32F = 0x40;
constexpr std::uint8_t IdentityChannelOrder = 0xE4;
constexpr unsigned int MinSampledSize = 32;
constexpr unsigned int MaxSampledSize = 4096;

// The engine record stores 16-bit sizes. 65535 passes, while 65536 would become 0 in the casts of
// setInputImage, so callers check here first.
bool fitsTextureRecord(unsigned int width, unsigned int height) {
  return width > 0 && height > 0 && width <= std::numeric_limits<std::uint16_t>::max() &&
         height <= std::numeric_limits<std::uint16_t>::max();
}

// Whether the input already holds exactly these pixels: re-reading an unchanged texture must not
// count as an edit, or every update would request the next render.
bool holdsSameImage(const InputInstanceImage& input, const void* pixels, std::size_t size, unsigned int width,
                    unsigned int height, std::uint8_t format) {
  const InputImage::SPtr& current = input.getImage();
  if (!current) return false;
  // Null when the token is of another kind; the image then counts as different.
  Details::InputImageTokenBlend* stored = current->getToken().asBlend();
  const MorvaneTexture& texture = current->getToken().texture();
  // The cheap comparisons come first, and equal sizes must be established before memcmp, which
  // would otherwise read past the shorter buffer.
  return stored != nullptr && texture.width == width && texture.height == height && texture.format == format &&
         stored->getSize() == size && std::memcmp(texture.pixels, pixels, size) == 0;
}

// True means the input holds this picture, not that it changed. The caller guarantees non-null
// pixels, sizes that fit 16 bits and a byte count matching the format.
bool setInputImage(InputInstanceImage& input, void* pixels, std::size_t size, unsigned int width,
                   unsigned int height, std::uint8_t format) {
  if (holdsSameImage(input, pixels, size, width, height, format)) return true;
  MorvaneTexture texture{};
  texture.pixels = pixels;
  texture.width = static_cast<std::uint16_t>(width);
  texture.height = static_cast<std::uint16_t>(height);
  texture.format = format;
  texture.channelOrder = IdentityChannelOrder;
  texture.mipCount = 1;
  // If creation fails, the input keeps its previous image.
  const InputImage::SPtr image = InputImage::create(texture);
  if (!image) return false;
  input.setImage(image);
  return true;
}

bool readFileTexture(const MObject& fileNode, InputInstanceImage& input) {
  MImage image;
  if (!image.readFromTextureNode(fileNode)) return false;
  unsigned int width = 0, height = 0;
  image.getSize(width, height);
  // depth() counts bytes per pixel, so four channels are 4 bytes, or 16 as floats. The flag also
  // picks the matching pixel accessor and engine format.
  const bool isFloat = image.pixelType() == MImage::kFloat;
  // The engine record describes four interleaved channels.
  if (!fitsTextureRecord(width, height) || image.depth() != (isFloat ? 16u : 4u)) return false;
  // MImage keeps the bottom row first, so the rows are turned before the pixel pointer is taken.
  image.verticalFlip();
  void* pixels = isFloat ? static_cast<void*>(image.floatPixels()) : static_cast<void*>(image.pixels());
  // The cast makes the product 64 bits wide on 64-bit builds: 32768 x 32768 x 4 is 2^32 and would
  // wrap to 0 in 32 bits.
  const std::size_t size = static_cast<std::size_t>(width) * height * image.depth();
  return pixels != nullptr && setInputImage(input, pixels, size, width, height, isFloat ? FormatRgba32F : FormatRgba8);
}

// Output size exponent shifted by the sample-rate offset, limited to 32..4096 pixels.
unsigned int sampledSize(int exponent, int offset) {
  // With both limits at 30 the left shift reaches at most 2^60, which fits. Exponent 9 gives 1024
  // with offset 1 and 256 with -1; offset -5 gives 16, which is raised to 32.
  const long long base = 1LL << std::min(std::max(exponent, 0), 30);
  const long long size = offset >= 0 ? base << std::min(offset, 30) : base >> std::min(-offset, 62);
  return static_cast<unsigned int>(std::min<long long>(std::max<long long>(size, MinSampledSize), MaxSampledSize));
}

// Engine pixel format of a Viewport 2.0 raster format; false for formats the engine cannot take.
bool engineFormatOf(MHWRender::MRasterFormat format, std::uint8_t& engineFormat) {
  // An unlisted format leaves engineFormat unwritten, so the result must be checked before using
  // it.
  switch (static_cast<int>(format)) {
    case 28: engineFormat = 0x0C; return true;
    case 34: engineFormat = 0x1C; return true;
    case 49:
    case 51: engineFormat = 0x00; return true;
    case 62: engineFormat = 0x50; return true;
    case 65: engineFormat = 0x10; return true;
    case 67: engineFormat = 0x48; return true;
    case 70: engineFormat = 0x40; return true;
    default: return false;
  }
}

bool sampleProceduralTexture(const MPlug& plug, const MPlug& source, InputInstanceImage& input) {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  MHWRender::MTextureManager* manager = renderer != nullptr ? renderer->getTextureManager() : nullptr;
  if (manager == nullptr) return false;
  // The plug belongs to the graph node itself, so its own size and sample rate decide the baking
  // size, separately for each axis.
  MFnDependencyNode graphNode(plug.node());
  const unsigned int width = sampledSize(graphNode.findPlug("outputsizex", true).asInt(),
                                         graphNode.findPlug("proceduralSampleRateX", true).asInt());
  const unsigned int height = sampledSize(graphNode.findPlug("outputsizey", true).asInt(),
                                          graphNode.findPlug("proceduralSampleRateY", true).asInt());
  // The plug name gives each input its own texture name, and the last argument turns mipmaps off.
  // Once a texture is acquired, the code runs to releaseTexture without an early return.
  MHWRender::MTexture* texture =
      manager->acquireTexture("morvaneInput_" + plug.name(), source, static_cast<int>(width), static_cast<int>(height), false);
  if (texture == nullptr) return false;
  bool applied = false;
  MHWRender::MTextureDescription description;
  // The checks and the transfer below use the size the texture reports, not the size requested.
  texture->textureDescription(description);
  std::uint8_t format = 0;
  int rowPitch = 0, slicePitch = 0;
  if (engineFormatOf(description.fFormat, format) && fitsTextureRecord(description.fWidth, description.fHeight)) {
    // Returns a block the caller must free and fills in rowPitch, so the row check has to come
    // after it.
    void* data = texture->rawData(rowPitch, slicePitch);
    // setInputImage passes no pitch, so padded rows are refused: at 512 pixels of 4 bytes, a pitch
    // of 2048 is accepted and 2304 is not.
    const bool tightRows =
        rowPitch == static_cast<int>(description.fWidth * texture->bytesPerPixel());
    const std::size_t size = static_cast<std::size_t>(rowPitch) * description.fHeight;
    if (data != nullptr && tightRows)
      applied = setInputImage(input, data, size, description.fWidth, description.fHeight, format);
    // Freed after a refusal as well as after a transfer.
    MHWRender::MTexture::freeRawData(data);
  }
  manager->releaseTexture(texture);
  return applied;
}

}  // namespace

// Images have no attribute value to write back, so that direction returns false, as does a failed
// read.
bool transferImageInput(const MPlug& plug, InputInstanceImage& input, bool toAttribute) {
  if (toAttribute || plug.isNull()) return false;
  const MPlug source = plug.source();
  // Disconnecting a texture ends here: the reset counts as a successful transfer.
  if (source.isNull()) {
    input.reset();
    return true;
  }
  const MObject sourceNode = source.node();
  // The type name must match exactly; any other node type is baked.
  if (MFnDependencyNode(sourceNode).typeName() == "file") return readFileTexture(sourceNode, input);
  return sampleProceduralTexture(plug, source, input);
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
