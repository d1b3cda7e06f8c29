#include "shading/imagebuffer.h"

#include "core/fileio.h"

#include <maya/MImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Qor {
namespace Maya {
namespace Shading {

namespace {

// Written beside the target and renamed over it, so a reader never sees a half-written file.
bool writeAtomically(MImage& image, const MString& path) {
  const std::string target = path.asChar();
  const std::size_t dot = target.rfind('.');
  const std::string format = dot == std::string::npos ? std::string() : target.substr(dot);
  const std::string temporary = Core::temporaryPathBeside(target);
  if (image.writeToFile(temporary.c_str(), format.c_str()) && std::rename(temporary.c_str(), target.c_str()) != 0)
    std::remove(temporary.c_str());
  return true;
}

constexpr unsigned int ComponentTypeBits = 0x50;
constexpr unsigned int Float32Bit = 0x40;
constexpr unsigned int Unsigned16Bit = 0x10;
constexpr unsigned int LayoutBits = 0x0C;

// Fills four floats from one pixel of 1, 3 or 4 components; other counts leave them untouched.
template <typename T> void sampleScaled(unsigned int components, const unsigned char* pixel, float values[4], float scale) {
  T stored[4];
  if (components != 1 && components != 3 && components != 4) return;
  std::memcpy(stored, pixel, components * sizeof(T));
  if (components == 1) {
    values[0] = values[1] = values[2] = static_cast<float>(stored[0]) * scale;
    values[3] = 1.0f;
    return;
  }
  for (unsigned int i = 0; i < 3; ++i) values[i] = static_cast<float>(stored[i]) * scale;
  values[3] = components == 4 ? static_cast<float>(stored[3]) * scale : 1.0f;
}

void sample8(unsigned int components, const unsigned char* pixel, float values[4]) {
  sampleScaled<std::uint8_t>(components, pixel, values, 1.0f / 255.0f);
}
void sample16(unsigned int components, const unsigned char* pixel, float values[4]) {
  sampleScaled<std::uint16_t>(components, pixel, values, 1.0f / 65535.0f);
}
void sample32F(unsigned int components, const unsigned char* pixel, float values[4]) {
  sampleScaled<float>(components, pixel, values, 1.0f);
}

unsigned int swizzled(std::uint8_t swizzle, unsigned int channel) { return (swizzle >> (2 * channel)) & 3u; }

}  // namespace

unsigned int bytesPerComponent(unsigned int format) {
  const unsigned int type = format & ComponentTypeBits;
  if (type == Float32Bit) return 4;
  if (type == Unsigned16Bit || type == ComponentTypeBits) return 2;
  return 1;
}

unsigned int componentCountForFormat(unsigned int format) {
  switch (format & LayoutBits) {
    case 0x0C: return 1;
    case 0x08: return 3;
    default: return 4;
  }
}

bool isHighDepthFormat(unsigned int format) { return (format & ComponentTypeBits) != 0; }

MHWRender::MTextureManager* viewportTextureManager() {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  return renderer != nullptr ? renderer->getTextureManager() : nullptr;
}

ImageBuffer::ImageBuffer() : mSampler(&sample8) {}

void ImageBuffer::resize(unsigned int width, unsigned int height, unsigned int components, std::uint8_t format,
                         std::uint8_t swizzle) {
  const std::size_t size = static_cast<std::size_t>(width) * height * components * bytesPerComponent(format);
  if (size == 0) return;
  if (size != mPixels.size()) {
    mPixels.clear();
    mPixels.shrink_to_fit();
    mPixels.resize(size);
  }
  mWidth = width;
  mHeight = height;
  mComponents = components;
  mFormat = format;
  mSwizzle = swizzle == 0 ? IdentitySwizzle : swizzle;
  const unsigned int type = format & ComponentTypeBits;
  if (type == Float32Bit)
    mSampler = &sample32F;
  else if (type == Unsigned16Bit)
    mSampler = &sample16;
  else if (type == 0)
    mSampler = &sample8;
  // 16-bit float images keep the sampler in place.
}

void ImageBuffer::copyFrom(const void* source) {
  if (source == nullptr || mPixels.empty()) return;
  std::memcpy(mPixels.data(), source, mPixels.size());
}

void ImageBuffer::sample(float u, float v, float colour[3], float& alpha) const {
  if (mPixels.empty()) return;
  const unsigned int column = std::min(static_cast<unsigned int>(std::max(u, 0.0f) * mWidth), mWidth - 1);
  const unsigned int row = std::min(static_cast<unsigned int>(std::max(v, 0.0f) * mHeight), mHeight - 1);
  const std::size_t pixelBytes = static_cast<std::size_t>(mComponents) * bytesPerComponent(mFormat);
  float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  mSampler(mComponents, mPixels.data() + (static_cast<std::size_t>(row) * mWidth + column) * pixelBytes, values);
  for (unsigned int i = 0; i < 3; ++i) colour[i] = values[swizzled(mSwizzle, i)];
  alpha = values[swizzled(mSwizzle, 3)];
}

std::unique_ptr<float[]> ImageBuffer::toRgbaFloat() const {
  if (mPixels.empty()) return nullptr;
  std::unique_ptr<float[]> data(new float[static_cast<std::size_t>(mWidth) * mHeight * 4]);
  float* out = data.get();
  for (unsigned int y = 0; y < mHeight; ++y)
    for (unsigned int x = 0; x < mWidth; ++x, out += 4)
      sample(static_cast<float>(x) / mWidth, static_cast<float>(y) / mHeight, out, out[3]);
  return data;
}

bool ImageBuffer::writeImageFile(const MString& path) const {
  if (mPixels.empty()) return false;
  if (mComponents != 1 && mComponents != 3 && mComponents != 4) return false;
  MImage image;
  if (isHighDepthFormat(mFormat)) {
    // Without a viewport texture to save (batch mode), high-depth images are written from their own
    // values as floats, so a bake never silently skips them.
    const std::unique_ptr<float[]> values = toRgbaFloat();
    if (!values || !image.create(mWidth, mHeight, 4, MImage::kFloat)) return false;
    std::copy_n(values.get(), static_cast<std::size_t>(mWidth) * mHeight * 4, image.floatPixels());
    image.verticalFlip();
    return writeAtomically(image, path);
  }
  if (!image.create(mWidth, mHeight, 4, MImage::kByte)) return false;
  unsigned char* out = image.pixels();
  const unsigned char* in = mPixels.data();
  const std::size_t pixelCount = static_cast<std::size_t>(mWidth) * mHeight;
  for (std::size_t i = 0; i < pixelCount; ++i, out += 4, in += mComponents) {
    if (mComponents == 4) {
      for (unsigned int k = 0; k < 4; ++k) out[k] = in[mSwizzle == IdentitySwizzle ? k : swizzled(mSwizzle, k)];
    } else if (mComponents == 3) {
      out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
    } else {
      out[0] = out[1] = out[2] = in[0], out[3] = 255;
    }
  }
  image.verticalFlip();
  return writeAtomically(image, path);
}

bool saveViewportTexture(MHWRender::MTexture* texture, const MString& path) {
  MHWRender::MTextureManager* manager = viewportTextureManager();
  if (texture == nullptr || manager == nullptr) return false;
  manager->saveTexture(texture, path);
  return true;
}

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
