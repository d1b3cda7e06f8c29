/*
 * Holds one pixel buffer, of bytes or of floats, with the bottom row first. Files and texture
 * nodes deliver RGBA floats with the top row first, which assignRgba turns over and converts;
 * writeToFile turns the rows back. Buffers are allocated in create, which first drops the old one,
 * so a read that fails before reaching it leaves the present pixels in place. An empty image has
 * type kUnknown, and several methods test for that before they touch the pixels.
 */
#include "image/filetexturenode.h"
#include "image/imagefile.h"

#include <maya/MImage.h>
#include <maya/MObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>

OPENMAYA_NAMESPACE_OPEN

namespace {
MStatus failure(MStatus::MStatusCode code, const std::string& details) {
  MStatus status(code);
  status.setErrorDetails(details.c_str());
  return status;
}

unsigned char toByte(float v) {
  // Written as a negated test so that NaN also gives 0. Values from 1 up are caught before
  // rounding; 0.5 becomes 127.5 and rounds to 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<unsigned char>(std::lround(v * 255.0f));
}

// Loads top-to-bottom RGBA floats into the image, bottom row first.
void assignRgba(const mimpl::RgbaImage& source, MImage::MPixelType type, MImage& image) {
  image.create(source.width, source.height, 4, type);
  size_t rowValues = static_cast<size_t>(source.width) * 4;
  for (unsigned int row = 0; row < source.height; ++row) {
    // With a height of 3, image row 0 takes source row 2 and image row 2 takes source row 0.
    const float* src = &source.pixels[static_cast<size_t>(source.height - 1 - row) * rowValues];
    if (type == MImage::kFloat) {
      std::memcpy(image.floatPixels() + row * rowValues, src, rowValues * sizeof(float));
    } else {
      unsigned char* dst = image.pixels() + row * rowValues;
      for (size_t i = 0; i < rowValues; ++i) dst[i] = toByte(src[i]);
    }
  }
}
}  // namespace

MImage::MImage() : mWidth(0), mHeight(0), mChannels(0), mType(kUnknown), mBytes(nullptr), mFloats(nullptr) {}
MImage::~MImage() { release(); }

// Returns to the empty state, so calling it twice is harmless: deleting a null pointer does
// nothing.
void MImage::release() {
  delete[] mBytes;
  delete[] mFloats;
  mBytes = nullptr;
  mFloats = nullptr;
  mWidth = mHeight = mChannels = 0;
  mType = kUnknown;
}

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels, MPixelType type) {
  if (width == 0 || height == 0 || channels == 0 || channels > 4 || (type != kByte && type != kFloat))
    return failure(MStatus::kInvalidParameter, "an image needs a size and 1 to 4 channels of kByte or kFloat");
  // Comes after the checks, so a refused request keeps the old pixels, and before the fields are
  // set, so an allocation that throws leaves an empty image.
  release();
  // Widened before multiplying, since 32 bits would overflow for 40000 by 40000 by 4.
  size_t count = static_cast<size_t>(width) * height * channels;
  // The trailing parentheses zero the new buffer.
  if (type == kByte) mBytes = new unsigned char[count]();
  else mFloats = new float[count]();
  mWidth = width;
  mHeight = height;
  mChannels = channels;
  mType = type;
  return MStatus::kSuccess;
}

MStatus MImage::readFromFile(MString pathname, MPixelType type) {
  if (type != kByte && type != kFloat) return failure(MStatus::kInvalidParameter, "unknown pixel type");
  mimpl::RgbaImage image;
  std::string error;
  if (!mimpl::readImageFile(pathname.asChar(), image, error))
    return failure(MStatus::kFailure, std::string("cannot read \"") + pathname.asChar() + "\": " + error);
  assignRgba(image, type, *this);
  return MStatus::kSuccess;
}

MStatus MImage::readFromTextureNode(const MObject& fileTextureObject, MPixelType type) {
  if (type != kByte && type != kFloat) return failure(MStatus::kInvalidParameter, "unknown pixel type");
  auto node = std::dynamic_pointer_cast<mimpl::Node>(fileTextureObject.impl());
  if (!node || !node->alive || !node->hasFn(MFn::kFileTexture))
    return failure(MStatus::kInvalidParameter, "the object is not a file texture node");
  std::string error;
  // The shared pointer keeps the pixels alive during the copy, whatever the node does with its own
  // reference.
  std::shared_ptr<const mimpl::RgbaImage> image = mimpl::fileTextureImage(*node, error);
  if (!image) return failure(MStatus::kFailure, error);
  assignRgba(*image, type, *this);
  return MStatus::kSuccess;
}

MStatus MImage::writeToFile(MString pathname, MString outputFormat) const {
  if (mType == kUnknown) return failure(MStatus::kFailure, "the image has no pixels");
  std::string format = outputFormat.asChar();
  // A given format wins over the file's extension: ".PNG" becomes "png", and the extension is used
  // just when nothing is left.
  if (!format.empty() && format[0] == '.') format.erase(0, 1);
  std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return std::tolower(c); });
  if (format.empty()) format = mimpl::fileExtension(pathname.asChar());
  if (format.empty()) return failure(MStatus::kInvalidParameter, "no image format given");
  // Files are written top row first.
  size_t rowValues = static_cast<size_t>(mWidth) * mChannels;
  size_t valueSize = mType == kFloat ? sizeof(float) : 1;
  const unsigned char* source = mType == kFloat ? reinterpret_cast<const unsigned char*>(mFloats) : mBytes;
  // A separate buffer, since this method is const and the image keeps its bottom-first rows.
  std::vector<unsigned char> topFirst(rowValues * mHeight * valueSize);
  for (unsigned int row = 0; row < mHeight; ++row)
    std::memcpy(&topFirst[row * rowValues * valueSize], source + (mHeight - 1 - row) * rowValues * valueSize,
                rowValues * valueSize);
  std::string error;
  if (!mimpl::writeImageFile(pathname.asChar(), format, mWidth, mHeight, mChannels, topFirst.data(), mType == kFloat,
                             error))
    return failure(MStatus::kFailure, std::string("cannot write \"") + pathname.asChar() + "\": " + error);
  return MStatus::kSuccess;
}

MStatus MImage::getSize(unsigned int& width, unsigned int& height) const {
  width = mWidth;
  height = mHeight;
  return mType == kUnknown ? MStatus::kFailure : MStatus::kSuccess;
}
MImage::MPixelType MImage::pixelType() const { return mType; }
// Bytes per pixel: four float channels give 16, three byte channels 3, an empty image 0.
unsigned int MImage::depth() const { return mChannels * (mType == kFloat ? 4 : 1); }
unsigned char* MImage::pixels() const { return mBytes; }
float* MImage::floatPixels() const { return mFloats; }

void MImage::setPixels(unsigned char* pixels, unsigned int width, unsigned int height) {
  // A null source or a refused size leaves the image as it was. The source must hold width *
  // height * 4 bytes.
  if (!pixels || !create(width, height, 4, kByte)) return;
  std::memcpy(mBytes, pixels, static_cast<size_t>(width) * height * 4);
}

void MImage::setFloatPixels(float* pixels, unsigned int width, unsigned int height, unsigned int channels) {
  if (!pixels || !create(width, height, channels, kFloat)) return;
  std::memcpy(mFloats, pixels, static_cast<size_t>(width) * height * channels * sizeof(float));
}

MStatus MImage::verticalFlip() {
  if (mType == kUnknown) return MStatus::kFailure;
  size_t rowBytes = static_cast<size_t>(mWidth) * depth();
  unsigned char* data = mType == kFloat ? reinterpret_cast<unsigned char*>(mFloats) : mBytes;
  // Swaps rows from both ends inward; an odd height leaves the middle row in place. An image with
  // pixels has a height of at least 1, so the subtraction cannot wrap.
  for (unsigned int top = 0, bottom = mHeight - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(data + top * rowBytes, data + (top + 1) * rowBytes, data + bottom * rowBytes);
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
