/*
 * Wraps the stored texel data of a texture: callers can replace its contents, query its format and
 * copy its levels out. Raw pixels go straight into level 0, while an image is first converted
 * texel by texel to the texture's own layout and then takes the same path.
 */
#include "render/texturedata.h"

#include <maya/MImage.h>

#include <cstring>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

MTextureDescription::MTextureDescription() { setToDefault2DTexture(); }

void MTextureDescription::setToDefault2DTexture() {
  fWidth = fHeight = 0;
  fDepth = 1;
  fBytesPerRow = fBytesPerSlice = 0;
  fMipmaps = 1;
  fArraySlices = 1;
  fFormat = kR8G8B8A8_UNORM;
  fTextureType = kImage2D;
  fEnvMapType = kEnvNone;
}

MTexture::MTexture(std::unique_ptr<mimpl::render::TextureData> data) : mData(std::move(data)) {}
MTexture::~MTexture() = default;

MStatus MTexture::update(const void* pixelData, bool generateMipMaps, unsigned int rowPitch) {
  if (!pixelData) return MStatus::kInvalidParameter;
  // A pitch of 0 skips this check; any other must cover a full row of level 0, or neighbouring
  // source rows would overlap.
  if (rowPitch != 0 && rowPitch < mData->levelRowBytes(0)) return MStatus::kInvalidParameter;
  mData->replaceLevel0(pixelData, rowPitch, generateMipMaps);
  return MStatus::kSuccess;
}

MStatus MTexture::update(const MImage& image, bool generateMipMaps) {
  unsigned int width = 0, height = 0;
  if (!image.getSize(width, height) || width != mData->desc.fWidth || height != mData->desc.fHeight)
    return MStatus::kInvalidParameter;
  // The depth is in bytes per pixel, so a float image of depth 16 has 16 / 4 = 4 channels, and a
  // byte image of depth 4 has 4 as well.
  unsigned int channels = image.depth() / (image.pixelType() == MImage::kFloat ? 4 : 1);
  unsigned int bpp = mData->layout->bytesPerPixel();
  std::vector<uint8_t> texels(mData->levelRowBytes(0) * height);
  for (unsigned int row = 0; row < height; ++row) {
    for (unsigned int x = 0; x < width; ++x) {
      // Images keep the bottom row first, textures the top row.
      size_t source = (static_cast<size_t>(height - 1 - row) * width + x) * channels;
      // Channels the image lacks keep these defaults, so an RGB image becomes opaque.
      float rgba[4] = {0, 0, 0, 1};
      for (unsigned int c = 0; c < channels; ++c)
        rgba[c] = image.pixelType() == MImage::kFloat ? image.floatPixels()[source + c]
                                                     : image.pixels()[source + c] / 255.0f;
      // A single channel is grey: it is spread over red, green and blue, with alpha left at 1.
      if (channels == 1) rgba[1] = rgba[2] = rgba[0];
      mimpl::render::encodeTexel(*mData->layout, rgba, &texels[(static_cast<size_t>(row) * width + x) * bpp]);
    }
  }
  return update(texels.data(), generateMipMaps);
}

void MTexture::textureDescription(MTextureDescription& desc) const { desc = mData->desc; }
const MString& MTexture::name() const { return mData->name; }
unsigned int MTexture::bytesPerPixel() const { return mData->layout->bytesPerPixel(); }
bool MTexture::hasAlpha() const { return mData->hasAlpha; }
void MTexture::setHasAlpha(bool value) { mData->hasAlpha = value; }

void* MTexture::rawData(int& rowPitch, int& slicePitch, unsigned int mipLevel, unsigned int layerIndex) const {
  rowPitch = slicePitch = 0;
  // On refusal both pitches stay 0. The last valid level is the size of the level list minus one.
  if (layerIndex != 0 || mipLevel >= mData->levels.size()) return nullptr;
  const mimpl::render::TexelBuffer& level = mData->levels[mipLevel];
  // The caller owns this copy and must hand it to freeRawData, which pairs the array new with an
  // array delete. Edits to it do not reach the texture.
  auto* copy = new uint8_t[level.size()];
  std::memcpy(copy, level.data(), level.size());
  rowPitch = static_cast<int>(mData->levelRowBytes(mipLevel));
  slicePitch = static_cast<int>(level.size());
  return copy;
}

void MTexture::freeRawData(void* data) { delete[] static_cast<uint8_t*>(data); }

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
