// The CPU copy of an output node's image: engine pixel formats, sampling, conversion to a float
// viewport texture and writing to an 8-bit image file.
#pragma once

#include <maya/MString.h>
#include <maya/MTextureManager.h>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Qor {
namespace Maya {
namespace Shading {

// Engine pixel formats: bits 0x50 give the component type, bits 0x0C the channel layout.
unsigned int bytesPerComponent(unsigned int format);
unsigned int componentCountForFormat(unsigned int format);
// 16-bit integer, 16-bit float or 32-bit float components.
bool isHighDepthFormat(unsigned int format);

// An allocator whose elements start uninitialised: pixel memory is written whole by the next copy, so
// zero-filling it first would only double the cost of a resize.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

class ImageBuffer {
public:
  static constexpr std::uint8_t IdentitySwizzle = 0xE4;

  ImageBuffer() = default;
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // A byte size of 0 changes nothing; another byte size reallocates (contents undefined).
  void resize(unsigned int width, unsigned int height, unsigned int components, std::uint8_t format,
              std::uint8_t swizzle);
  // Copies the full byte size from `source`.
  void copyFrom(const void* source);
  // Colour and alpha at (u, v) in [0, 1], rows from the top; nothing written without pixels.
  void sample(float u, float v, float colour[3], float& alpha) const;
  // width x height RGBA floats, rows from the top, in conversion memory that every buffer shares (viewport
  // work runs on the main thread) and that stays valid until the next conversion; null without pixels.
  const float* toRgbaFloat();
  // A float RGBA texture of the image from Viewport 2.0's texture manager; null without one.
  MHWRender::MTexture* createViewportTexture(const MString& textureName);
  // Uploads the image into a texture of its size, mipmaps generated, converted through the shared
  // conversion memory. False without pixels or texture.
  bool updateViewportTexture(MHWRender::MTexture* texture);
  // Written through MImage (bytes, or floats for high-depth images) into a temporary file renamed over
  // `path`; false when the file could not be written.
  bool writeImageFile(const MString& path) const;

  unsigned int width() const { return mWidth; }
  unsigned int height() const { return mHeight; }
  unsigned int components() const { return mComponents; }
  std::uint8_t format() const { return mFormat; }
  std::uint8_t swizzle() const { return mSwizzle; }
  std::size_t byteSize() const { return mPixels.size(); }
  const unsigned char* pixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }

private:
  // How components are read; 16-bit float images keep the reading in place.
  enum class Reading : std::uint8_t { Unsigned8, Unsigned16, Float32 };

  // Fills width x height RGBA floats, each pixel as `sample` gives it.
  void fillRgbaFloat(float* rgba) const;

  unsigned int mWidth = 0;
  unsigned int mHeight = 0;
  unsigned int mComponents = 0;
  std::uint8_t mFormat = 0;
  std::uint8_t mSwizzle = IdentitySwizzle;
  std::vector<unsigned char, UninitialisedAllocator<unsigned char>> mPixels;
  Reading mReading = Reading::Unsigned8;
};

// Saves a viewport texture through the texture manager; false without texture or manager.
bool saveViewportTexture(MHWRender::MTexture* texture, const MString& path);
// Viewport 2.0's texture manager, or null (batch mode).
MHWRender::MTextureManager* viewportTextureManager();

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
