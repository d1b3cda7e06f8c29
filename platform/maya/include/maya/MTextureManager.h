#pragma once
// Viewport textures: descriptions, textures with their mipmap levels, and the manager that
// acquires, shares by name, releases and saves them.
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

#include <memory>

namespace mimpl {
namespace render {
struct TextureData;
class TextureStore;
}  // namespace render
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN

class MImage;
class MPlug;

namespace MHWRender {

enum MTextureType { kImage1D, kImage1DArray, kImage2D, kImage2DArray, kCubeMap, kVolumeTexture, kDepthTexture,
                    kNumberOfTextureTypes };
enum MEnvironmentMapType { kEnvNone, kEnvSphere, kEnvHemiSphere, kEnvLatLong, kEnvCrossVert, kEnvCrossHoriz,
                           kEnvCubemap, kNumberOfEnvMapTypes };

class MTextureDescription {
 public:
  MTextureDescription();
  // A 2-D image of unknown size in kR8G8B8A8_UNORM with one level.
  void setToDefault2DTexture();

  unsigned int fWidth;
  unsigned int fHeight;
  unsigned int fDepth;
  unsigned int fBytesPerRow;
  unsigned int fBytesPerSlice;
  // Levels of the mipmap chain; 0 asks for the whole chain down to 1 x 1.
  unsigned int fMipmaps;
  unsigned int fArraySlices;
  MRasterFormat fFormat;
  MTextureType fTextureType;
  MEnvironmentMapType fEnvMapType;
};

// A texture owned by the texture manager. Rows are kept top row first.
class MTexture {
 public:
  // Replaces level 0 with `pixelData` (rows of `rowPitch` bytes, tight when 0) and rebuilds the
  // other levels when `generateMipMaps`.
  MStatus update(const void* pixelData, bool generateMipMaps, unsigned int rowPitch = 0);
  // Replaces level 0 with an image of the texture's size (bottom row first, as images are kept).
  MStatus update(const MImage& image, bool generateMipMaps);
  void textureDescription(MTextureDescription& desc) const;
  const MString& name() const;
  unsigned int bytesPerPixel() const;
  // Whether the texture's alpha matters when drawing; the format decides unless set.
  bool hasAlpha() const;
  void setHasAlpha(bool value);
  // A copy of one level, to be freed with freeRawData; null for a level the texture lacks.
  void* rawData(int& rowPitch, int& slicePitch, unsigned int mipLevel = 0, unsigned int layerIndex = 0) const;
  static void freeRawData(void* data);

  // Internal.
  explicit MTexture(std::unique_ptr<mimpl::render::TextureData> data);
  ~MTexture();
  mimpl::render::TextureData& data() const { return *mData; }

 private:
  MTexture(const MTexture&) = delete;
  MTexture& operator=(const MTexture&) = delete;
  std::unique_ptr<mimpl::render::TextureData> mData;
};

class MTextureManager {
 public:
  // A texture of `textureDesc` filled with `pixelData` (may be null). A texture already acquired
  // under a non-empty name is shared: it is returned, with one more reference, whatever the
  // description. Null when the description is not a supported 2-D texture.
  MTexture* acquireTexture(const MString& textureName, const MTextureDescription& textureDesc,
                           const void* pixelData, bool generateMipMaps = true);
  // A kR32G32B32A32_FLOAT texture of the plug's node evaluated over the uv square: colour from
  // the plug (a colour, or a scalar shown as grey) and alpha from the node's outAlpha.
  MTexture* acquireTexture(const MString& textureName, const MPlug& plug, int width, int height,
                           bool generateMipMaps = true);
  // The texture acquired under `textureName`, with one more reference for the caller to release;
  // null when there is none.
  MTexture* findTexture(const MString& textureName) const;
  // Drops one reference; the last one destroys the texture.
  void releaseTexture(MTexture* texture) const;
  // Writes level 0 to an image file whose type the extension gives (exr, png, tif, ...).
  MStatus saveTexture(MTexture* texture, const MString& filePath);

  // Internal.
  explicit MTextureManager(mimpl::render::TextureStore& store);

 private:
  mimpl::render::TextureStore& mStore;
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
