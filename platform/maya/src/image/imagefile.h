#pragma once
// Image files through OpenImageIO: reading to four float channels and writing 8-bit or float pixels.
#include <string>
#include <vector>

namespace mimpl {

// Pixels of four float channels, rows top to bottom as in the file.
struct RgbaImage {
  unsigned int width = 0, height = 0;
  std::vector<float> pixels;
  bool isEmpty() const { return width == 0 || height == 0; }
};

// Reads any image file OpenImageIO understands; false with `error` set when it cannot.
bool readImageFile(const std::string& path, RgbaImage& image, std::string& error);

// Writes `channels` interleaved channels, rows top to bottom, as `format` (a file extension such as
// "png", "exr"). `data` holds 8-bit values when `floatData` is false, floats otherwise; formats
// without float support receive values clamped to 0..255. The file is replaced whole through a
// temporary beside it and carries no time stamp.
bool writeImageFile(const std::string& path, const std::string& format, unsigned int width, unsigned int height,
                    unsigned int channels, const void* data, bool floatData, std::string& error);

// The extension of `path` without its dot, lower-cased; empty when there is none.
std::string fileExtension(const std::string& path);

}  // namespace mimpl
