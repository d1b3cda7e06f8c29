#pragma once
// An image in memory: 8-bit or 32-bit float channels, read from and written to image files. Rows are
// stored bottom row first, as the application keeps images; verticalFlip turns them over.
#include <maya/MStatus.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MObject;

class MImage {
 public:
  enum MPixelType { kUnknown = 0, kByte, kFloat };

  MImage();
  ~MImage();

  // A black image of `channels` (1 to 4) channels; releases the previous pixels.
  MStatus create(unsigned int width, unsigned int height, unsigned int channels = 4, MPixelType type = kByte);
  // Reads an image file as four channels (grey becomes RGB, a missing alpha becomes opaque).
  MStatus readFromFile(MString pathname, MPixelType type = kByte);
  // Reads the image that a "file" texture node shows (its fileTextureName, as loaded by the node).
  MStatus readFromTextureNode(const MObject& fileTextureObject, MPixelType type = kByte);
  // Writes in `outputFormat` ("png", "tga", "tif", "exr", "jpg", ... with or without a leading "."); an
  // empty format takes the path's extension.
  MStatus writeToFile(MString pathname, MString outputFormat = MString("iff")) const;
  void release();

  MStatus getSize(unsigned int& width, unsigned int& height) const;
  MPixelType pixelType() const;
  // Bytes per pixel: channels times bytes per channel.
  unsigned int depth() const;

  // The pixels of a kByte (pixels) or kFloat (floatPixels) image; null for the other type.
  unsigned char* pixels() const;
  float* floatPixels() const;
  // Copies `width` x `height` pixels of four 8-bit channels.
  void setPixels(unsigned char* pixels, unsigned int width, unsigned int height);
  // Copies `width` x `height` pixels of `channels` floats.
  void setFloatPixels(float* pixels, unsigned int width, unsigned int height, unsigned int channels = 4);
  MStatus verticalFlip();

 private:
  MImage(const MImage&) = delete;
  MImage& operator=(const MImage&) = delete;
  unsigned int mWidth, mHeight, mChannels;
  MPixelType mType;
  unsigned char* mBytes;
  float* mFloats;
};

OPENMAYA_NAMESPACE_CLOSE
