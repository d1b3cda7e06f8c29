// A node's result: planar float channels (1 for grayscale, 4 for RGBA) or a single four-component
// value. Pixel (x, y) of channel c is planes[(c * height + y) * width + x]; row 0 is the top. A back end
// that computes on a device keeps the channels there instead (`device`, planes left empty).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bufferpool.h"

namespace mvn::engine {

// Float storage left uninitialised: every operation writes each pixel of its result, and clearing
// hundreds of megabytes first would cost as much as a simple operation. Taken from the context's pool
// (when given) and handed back to it.
class FloatBuffer {
 public:
  void allocate(size_t count, BufferPool* pool) {
    data_ = BufferPool::acquire(pool, count);
    size_ = count;
  }
  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  BufferPool::Block data_;
  size_t size_ = 0;
};

// Channels held by a device; only the back end that made them reads them.
class DeviceImage {
 public:
  virtual ~DeviceImage() = default;
  virtual size_t bytes() const = 0;
};

struct NodeImage {
  int width = 0, height = 0;
  int channels = 0;                // 1 or 4; 0 for a value
  FloatBuffer planes;
  std::shared_ptr<const DeviceImage> device;
  std::array<float, 4> value{};    // channels == 0

  static std::shared_ptr<NodeImage> image(int width, int height, int channels, BufferPool* pool) {
    auto result = std::make_shared<NodeImage>();
    result->width = width;
    result->height = height;
    result->channels = channels;
    result->planes.allocate(static_cast<size_t>(width) * height * channels, pool);
    return result;
  }
  static std::shared_ptr<NodeImage> onDevice(int width, int height, int channels,
                                             std::shared_ptr<const DeviceImage> device) {
    auto result = std::make_shared<NodeImage>();
    result->width = width;
    result->height = height;
    result->channels = channels;
    result->device = std::move(device);
    return result;
  }
  static std::shared_ptr<NodeImage> constant(const std::array<float, 4>& value) {
    auto result = std::make_shared<NodeImage>();
    result->value = value;
    return result;
  }

  bool isValue() const { return channels == 0; }
  size_t pixelCount() const { return static_cast<size_t>(width) * height; }
  float* plane(int c) { return planes.data() + static_cast<size_t>(c) * pixelCount(); }
  const float* plane(int c) const { return planes.data() + static_cast<size_t>(c) * pixelCount(); }
  size_t bytes() const {
    return planes.size() * sizeof(float) + (device ? device->bytes() : 0) + sizeof(NodeImage);
  }
};

// Reads channel c of an image as RGBA whatever it holds: a grayscale image gives its value for red,
// green and blue and 1 for alpha; a value gives its component everywhere.
class ChannelReader {
 public:
  ChannelReader() = default;
  ChannelReader(const NodeImage* image, int c, float missing) {
    if (!image) {
      constant_ = missing;
    } else if (image->isValue()) {
      constant_ = image->value[c];
    } else if (image->channels == 1) {
      if (c < 3) plane_ = image->plane(0);
      else constant_ = 1.f;
    } else {
      plane_ = image->plane(c);
    }
  }
  float operator[](size_t index) const { return plane_ ? plane_[index] : constant_; }
  const float* plane() const { return plane_; }
  float constant() const { return constant_; }

 private:
  const float* plane_ = nullptr;
  float constant_ = 0.f;
};

}  // namespace mvn::engine
