// The output node "morvaneOutputNode": the texture node that carries one image output of a graph node
// into Maya: CPU copy of the newest result, viewport texture, cache file and CPU sampling.
#pragma once

#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTextureManager.h>
#include <maya/MTypeId.h>

#include "morvane/framework/output.h"

#include <atomic>
#include <memory>

namespace Qor {
namespace Maya {
namespace Shading {
class ImageBuffer;
}
namespace Nodes {

class OutputNode : public MPxNode {
public:
  static const MTypeId id;                 // 0x1305C1
  static const char* const typeName;       // "morvaneOutputNode"
  static const char* const classification; // "texture/2d:drawdb/shader/texture/2d/morvaneOutputNode:..."

  static void* creator();
  static MStatus initialize();

  static MObject aOutSize, aOutSizeX, aOutSizeY;
  static MObject aUvCoord, aUCoord, aVCoord, aUvFilterSize, aUvFilterSizeX, aUvFilterSizeY;
  static MObject aMorvaneNode, aSetExtension, aRenderSwitch, aCacheExtension, aHdrCacheExtension;
  static MObject aCacheOverride, aCachePrefix, aCachePath, aOutColor, aOutAlpha;

  OutputNode();
  ~OutputNode() override;

  MStatus compute(const MPlug& plug, MDataBlock& data) override;

  // Unbinds every output node from the outputs of an instance that is about to be destroyed.
  static void detachFromInstance(const MorvaneAir::GraphInstance& instance);

  // Binds an output (null unbinds); with updateCachePath the cachePath plug is recomputed.
  void attachOutput(MorvaneAir::OutputInstance* output, bool updateCachePath);
  // Takes the newest result of the bound output into the CPU image, viewport texture and cache file.
  void updateFromResult();
  bool bakeImage(const MString& stem, const MString& extension, bool ignoreOverride);

  // Queries; an unlinked node gives "".
  template <MorvaneAir::string MorvaneAir::OutputDesc::*Member> MString getOutputString() const {
    return mOutput == nullptr ? MString() : MString((mOutput->mDesc.*Member).c_str());
  }
  MString getOutputUsage() const;
  MString getOutputBitDepthString() const;

  MorvaneAir::OutputInstance* output() const { return mOutput; }
  // Viewport texture of the last image (null without one); the viewport shading binds it.
  MHWRender::MTexture* texture() const { return mTexture; }

  MString cacheExtensionFor(bool highDepth, const MFnDependencyNode& node) const;
  void writeCacheFile(bool highDepth, const MString& path);

private:
  bool isHighDepth() const;
  MString cachePathFor(bool highDepth) const;
  bool hasCacheFileReader() const;
  void setUpdating(bool updating);
  void updateViewportTexture(bool sizeUnchanged);

  std::unique_ptr<Shading::ImageBuffer> mImage;
  MorvaneAir::OutputInstance* mOutput = nullptr;
  MHWRender::MTexture* mTexture = nullptr;
  MString mTextureName;
  int mTextureSlot = 0;
  std::atomic<bool> mUpdating{false};
};

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
