/*
 * Hands out named textures from a shared store, creating them from pixels or by sampling a plug of
 * a shading network, and saves them to image files. Both acquire calls first ask the store for the
 * name and do the costly work only when nothing is found. Failed creations are logged and come
 * back as null.
 */
#include "dg/plugs.h"
#include "image/imagefile.h"
#include "render/proceduralsampling.h"
#include "render/texturedata.h"
#include "render/texturestore.h"
#include "system/session.h"

#include <maya/MPlug.h>
#include <maya/MTextureManager.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {
// Passes the texture through, so a caller can return the outcome of a creation directly; a null
// one is logged with its reason.
MTexture* created(MTexture* texture, const std::string& error) {
  if (!texture) mimpl::Session::get().log.error("The texture cannot be created: " + error);
  return texture;
}
}  // namespace

MTextureManager::MTextureManager(mimpl::render::TextureStore& store) : mStore(store) {}

MTexture* MTextureManager::acquireTexture(const MString& textureName, const MTextureDescription& textureDesc,
                                          const void* pixelData, bool generateMipMaps) {
  // A texture already held under this name wins: the description and pixels passed in are then
  // ignored.
  if (MTexture* shared = mStore.acquireNamed(textureName)) return shared;
  std::string error;
  return created(mStore.create(textureName, textureDesc, pixelData, generateMipMaps, error), error);
}

MTexture* MTextureManager::acquireTexture(const MString& textureName, const MPlug& plug, int width, int height,
                                          bool generateMipMaps) {
  if (MTexture* shared = mStore.acquireNamed(textureName)) return shared;
  const auto& ref = plug.impl();
  // Sampling uses the node behind the plug, so a missing, deleted or pathless one is refused
  // before any evaluation.
  if (!ref || !ref->node || !ref->node->alive || ref->path.empty())
    return created(nullptr, "the plug to sample is not valid");
  // Tested while still signed: a width of -1 would become a huge count once cast to unsigned.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return created(nullptr, "the size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  std::vector<float> pixels = mimpl::render::sampleOverUvSquare(ref->addr(), static_cast<unsigned int>(width),
                                                                static_cast<unsigned int>(height));
  MTextureDescription desc;
  desc.fWidth = static_cast<unsigned int>(width);
  desc.fHeight = static_cast<unsigned int>(height);
  // Matches the four floats per pixel that the sampling returns.
  desc.fFormat = kR32G32B32A32_FLOAT;
  desc.fMipmaps = generateMipMaps ? 0 : 1;
  std::string error;
  return created(mStore.create(textureName, desc, pixels.data(), generateMipMaps, error), error);
}

// Uses the same lookup by name as acquireTexture but creates nothing when there is no match.
MTexture* MTextureManager::findTexture(const MString& textureName) const { return mStore.acquireNamed(textureName); }

void MTextureManager::releaseTexture(MTexture* texture) const {
  // Null is ignored silently; a texture the store does not hold leads to a warning and nothing
  // else.
  if (texture && !mStore.release(texture))
    mimpl::Session::get().log.warning("releaseTexture: the texture is not held by the texture manager.");
}

MStatus MTextureManager::saveTexture(MTexture* texture, const MString& filePath) {
  if (!mStore.owns(texture)) return MStatus::kInvalidParameter;
  const mimpl::render::TextureData& data = texture->data();
  // Just level 0 is saved, decoded to RGBA floats so that the writer need not know the texture's
  // format.
  std::vector<float> pixels = data.decodeLevel(0);
  std::string error;
  if (!mimpl::writeImageFile(filePath.asChar(), mimpl::fileExtension(filePath.asChar()), data.desc.fWidth,
                             data.desc.fHeight, 4, pixels.data(), true, error)) {
    MStatus status(MStatus::kFailure);
    status.setErrorDetails((std::string("cannot save \"") + filePath.asChar() + "\": " + error).c_str());
    return status;
  }
  return MStatus::kSuccess;
}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
