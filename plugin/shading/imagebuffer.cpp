#include "shading/imagebuffer.h"

#include "core/fileio.h"

#include <maya/MImage.h>

#include <emmintrin.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Qor {
namespace Maya {
namespace Shading {

namespace {

// Written beside the target and renamed over it, so a reader never sees a half-written file; false (and
// no temporary left) when either step fails, so that a bake into an unwritable folder is reported.
bool writeAtomically(MImage& image, const MString& path) {
  const std::string target = path.asChar();
  const std::size_t dot = target.rfind('.');
  const std::string format = dot == std::string::npos ? std::string() : target.substr(dot);
  const std::string temporary = Core::temporaryPathBeside(target);
  if (image.writeToFile(temporary.c_str(), format.c_str()) && std::rename(temporary.c_str(), target.c_str()) == 0)
    return true;
  std::remove(temporary.c_str());
  return false;
}

constexpr unsigned int ComponentTypeBits = 0x50;
constexpr unsigned int Float32Bit = 0x40;
constexpr unsigned int Unsigned16Bit = 0x10;
constexpr unsigned int LayoutBits = 0x0C;

// Integer components read as fractions of their largest value, floats as stored.
template <typename T> constexpr float unitScale() { return 1.0f; }
template <> constexpr float unitScale<std::uint8_t>() { return 1.0f / 255.0f; }
template <> constexpr float unitScale<std::uint16_t>() { return 1.0f / 65535.0f; }

// One pixel of 1 (grey), 3 (opaque) or 4 components as R, G, B, A.
template <typename T, unsigned int Components> void expandPixel(const unsigned char* pixel, float values[4]) {
  T stored[Components];
  std::memcpy(stored, pixel, sizeof stored);
  constexpr float scale = unitScale<T>();
  if constexpr (Components == 1) {
    values[0] = values[1] = values[2] = static_cast<float>(stored[0]) * scale;
    values[3] = 1.0f;
  } else {
    for (unsigned int i = 0; i < 3; ++i) values[i] = static_cast<float>(stored[i]) * scale;
    if constexpr (Components == 4)
      values[3] = static_cast<float>(stored[3]) * scale;
    else
      values[3] = 1.0f;
  }
}

// Fills four floats from one pixel of 1, 3 or 4 components; other counts leave them untouched. Bytes past
// `available` (a pixel read with a wider component type than stored) read as zero.
template <typename T>
void readPixel(unsigned int components, const unsigned char* pixel, std::size_t available, float values[4]) {
  if (components != 1 && components != 3 && components != 4) return;
  unsigned char bytes[4 * sizeof(T)] = {};
  std::memcpy(bytes, pixel, std::min<std::size_t>(components * sizeof(T), available));
  if (components == 1)
    expandPixel<T, 1>(bytes, values);
  else if (components == 3)
    expandPixel<T, 3>(bytes, values);
  else
    expandPixel<T, 4>(bytes, values);
}

unsigned int swizzled(std::uint8_t swizzle, unsigned int channel) { return (swizzle >> (2 * channel)) & 3u; }

// The column (or row) of `count` that a texture coordinate in [0, 1] reads, the last one from 1 on.
unsigned int texelIndex(float coordinate, unsigned int count) {
  if (!(coordinate > 0.0f)) return 0;
  if (coordinate >= 1.0f) return count - 1;
  return std::min(static_cast<unsigned int>(coordinate * count), count - 1);
}

// Converted pixels go to 16-byte aligned memory past the caches: a converted image is far larger than
// they are, and the texture upload that reads it comes after the whole image is written.
class PixelStore {
public:
  explicit PixelStore(const float* target) : mStreaming(reinterpret_cast<std::uintptr_t>(target) % 16 == 0) {}
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;
  ~PixelStore() {
    if (mStreaming) _mm_sfence();
  }
  void put(float* out, __m128 rgba) const {
    if (mStreaming)
      _mm_stream_ps(out, rgba);
    else
      _mm_storeu_ps(out, rgba);
  }

private:
  bool mStreaming;
};

// The channels of a swizzle: output channel k takes value order[k].
struct ChannelOrder {
  explicit ChannelOrder(std::uint8_t swizzle)
      : order{swizzled(swizzle, 0), swizzled(swizzle, 1), swizzled(swizzle, 2), swizzled(swizzle, 3)} {}
  __m128 apply(const float values[4]) const {
    return _mm_setr_ps(values[order[0]], values[order[1]], values[order[2]], values[order[3]]);
  }
  unsigned int order[4];
};

// Four 8-bit components, R, G, B, A from the lowest byte up, as floats.
__m128 unitFloats(__m128i bytes) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)),
                    _mm_set1_ps(unitScale<std::uint8_t>()));
}

// One row of 8-bit four-component pixels in order, without swizzle: four pixels at a time.
void convertRgba8Row(const unsigned char* row, unsigned int width, const PixelStore& store, float* out) {
  unsigned int x = 0;
  for (; x + 4 <= width; x += 4, out += 16) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
    store.put(out, unitFloats(pixels));
    store.put(out + 4, unitFloats(_mm_srli_si128(pixels, 4)));
    store.put(out + 8, unitFloats(_mm_srli_si128(pixels, 8)));
    store.put(out + 12, unitFloats(_mm_srli_si128(pixels, 12)));
  }
  for (; x < width; ++x, out += 4) {
    std::uint32_t bytes;
    std::memcpy(&bytes, row + 4 * x, 4);
    store.put(out, unitFloats(_mm_cvtsi32_si128(static_cast<int>(bytes))));
  }
}

// One row of 8-bit four-component pixels at the given source columns, the swizzle applied to the bytes.
void convertRgba8Row(const unsigned char* row, const unsigned int* columns, unsigned int width,
                     const ChannelOrder& channels, const PixelStore& store, float* out) {
  const unsigned int* order = channels.order;
  for (unsigned int x = 0; x < width; ++x, out += 4) {
    const unsigned char* pixel = row + columns[x] * 4;
    const std::uint32_t bytes = pixel[order[0]] | pixel[order[1]] << 8 | pixel[order[2]] << 16 |
                                static_cast<std::uint32_t>(pixel[order[3]]) << 24;
    store.put(out, unitFloats(_mm_cvtsi32_si128(static_cast<int>(bytes))));
  }
}

// One row of pixels stored with `Components` components of T, at the given source columns.
template <typename T, unsigned int Components>
void convertRow(const unsigned char* row, const unsigned int* columns, unsigned int width,
                const ChannelOrder& channels, const PixelStore& store, float* out) {
  constexpr std::size_t PixelBytes = Components * sizeof(T);
  for (unsigned int x = 0; x < width; ++x, out += 4) {
    float values[4];
    expandPixel<T, Components>(row + columns[x] * PixelBytes, values);
    store.put(out, channels.apply(values));
  }
}

// The image as RGBA floats, each pixel as `ImageBuffer::sample` reads it at (x / width, y / height): rows
// are converted whole, through the columns that sampling picks.
template <typename T> void convertImage(const ImageBuffer& image, float* rgba) {
  const unsigned int width = image.width();
  const unsigned int height = image.height();
  const unsigned int components = image.components();
  const std::size_t pixelBytes = static_cast<std::size_t>(components) * bytesPerComponent(image.format());
  const std::size_t rowBytes = pixelBytes * width;
  // Widths where x / width x width rounds below x read some columns twice.
  std::vector<unsigned int> columns(width);
  bool inOrder = true;
  for (unsigned int x = 0; x < width; ++x) {
    columns[x] = texelIndex(static_cast<float>(x) / width, width);
    inOrder = inOrder && columns[x] == x;
  }
  // A 16-bit float image read with another component type has pixels of another size than it reads.
  const bool wholePixels = pixelBytes == components * sizeof(T);
  const bool straight = inOrder && image.swizzle() == ImageBuffer::IdentitySwizzle;
  const ChannelOrder channels(image.swizzle());
  const PixelStore store(rgba);
  const unsigned char* end = image.pixels() + image.byteSize();
  for (unsigned int y = 0; y < height; ++y) {
    const unsigned char* row = image.pixels() + texelIndex(static_cast<float>(y) / height, height) * rowBytes;
    float* out = rgba + static_cast<std::size_t>(y) * width * 4;
    if (std::is_same<T, std::uint8_t>::value && wholePixels && components == 4) {
      if (straight)
        convertRgba8Row(row, width, store, out);
      else
        convertRgba8Row(row, columns.data(), width, channels, store, out);
    } else if (wholePixels && components == 4) {
      convertRow<T, 4>(row, columns.data(), width, channels, store, out);
    } else if (wholePixels && components == 3) {
      convertRow<T, 3>(row, columns.data(), width, channels, store, out);
    } else if (wholePixels && components == 1) {
      convertRow<T, 1>(row, columns.data(), width, channels, store, out);
    } else {
      for (unsigned int x = 0; x < width; ++x, out += 4) {
        const unsigned char* pixel = row + columns[x] * pixelBytes;
        float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        readPixel<T>(components, pixel, static_cast<std::size_t>(end - pixel), values);
        store.put(out, channels.apply(values));
      }
    }
  }
}

// Memory for `count` floats, freed with std::free; null when there is none. A 2048 x 2048 image converts
// to 64 MiB, streamed through at every update: on huge pages, where the system offers them, most TLB
// misses of 4 KiB pages are spared.
float* allocateFloats(std::size_t count) {
  constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
  const std::size_t bytes = count * sizeof(float);
  if (bytes < HugePageBytes) return static_cast<float*>(std::malloc(bytes));
  const std::size_t rounded = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
  void* data = std::aligned_alloc(HugePageBytes, rounded);
  if (data != nullptr) ::madvise(data, rounded, MADV_HUGEPAGE);
  return static_cast<float*>(data);
}

// The float memory conversions write into: one block for every buffer, grown to the largest image
// converted, so that each update reuses memory already mapped and the plug-in holds one float copy
// however many output nodes a scene has.
class ConversionMemory {
public:
  float* reserve(std::size_t count) {
    if (count > mCount) {
      mData.reset();  // before the new one, so two never exist at once
      mData.reset(allocateFloats(count));
      mCount = mData ? count : 0;
    }
    return mData.get();
  }

private:
  struct Release {
    void operator()(float* data) const { std::free(data); }
  };
  std::unique_ptr<float[], Release> mData;
  std::size_t mCount = 0;
};

ConversionMemory& conversionMemory() {
  static ConversionMemory memory;
  return memory;
}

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
    mReading = Reading::Float32;
  else if (type == Unsigned16Bit)
    mReading = Reading::Unsigned16;
  else if (type == 0)
    mReading = Reading::Unsigned8;
}

void ImageBuffer::copyFrom(const void* source) {
  if (source == nullptr || mPixels.empty()) return;
  std::memcpy(mPixels.data(), source, mPixels.size());
}

void ImageBuffer::sample(float u, float v, float colour[3], float& alpha) const {
  if (mPixels.empty()) return;
  const std::size_t pixelBytes = static_cast<std::size_t>(mComponents) * bytesPerComponent(mFormat);
  const std::size_t offset =
      (static_cast<std::size_t>(texelIndex(v, mHeight)) * mWidth + texelIndex(u, mWidth)) * pixelBytes;
  const unsigned char* pixel = mPixels.data() + offset;
  const std::size_t available = mPixels.size() - offset;
  float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (mReading == Reading::Float32)
    readPixel<float>(mComponents, pixel, available, values);
  else if (mReading == Reading::Unsigned16)
    readPixel<std::uint16_t>(mComponents, pixel, available, values);
  else
    readPixel<std::uint8_t>(mComponents, pixel, available, values);
  for (unsigned int i = 0; i < 3; ++i) colour[i] = values[swizzled(mSwizzle, i)];
  alpha = values[swizzled(mSwizzle, 3)];
}

void ImageBuffer::fillRgbaFloat(float* rgba) const {
  if (mReading == Reading::Float32)
    convertImage<float>(*this, rgba);
  else if (mReading == Reading::Unsigned16)
    convertImage<std::uint16_t>(*this, rgba);
  else
    convertImage<std::uint8_t>(*this, rgba);
}

const float* ImageBuffer::toRgbaFloat() {
  if (mPixels.empty()) return nullptr;
  float* rgba = conversionMemory().reserve(static_cast<std::size_t>(mWidth) * mHeight * 4);
  if (rgba != nullptr) fillRgbaFloat(rgba);
  return rgba;
}

bool ImageBuffer::writeImageFile(const MString& path) const {
  if (mPixels.empty()) return false;
  if (mComponents != 1 && mComponents != 3 && mComponents != 4) return false;
  MImage image;
  if (isHighDepthFormat(mFormat)) {
    // Without a viewport texture to save (batch mode), high-depth images are written from their own
    // values as floats, so a bake never silently skips them.
    if (!image.create(mWidth, mHeight, 4, MImage::kFloat)) return false;
    fillRgbaFloat(image.floatPixels());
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
