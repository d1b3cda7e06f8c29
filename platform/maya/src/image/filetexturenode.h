#pragma once
// The "file" texture node's behaviour: it loads the image its fileTextureName names (again when the
// name changes or a reload is requested) and samples it for outColor and outAlpha.
#include "dg/node.h"
#include "image/imagefile.h"

#include <maya/MPxNode.h>

#include <memory>
#include <string>

namespace mimpl {

class FileTextureNode : public MPxNode {
 public:
  MStatus compute(const MPlug& plug, MDataBlock& data) override;

  // The loaded image, loading it first when needed; null with `error` set when there is none.
  std::shared_ptr<const RgbaImage> image(Node& node, std::string& error);
  // Reads the file again at the next use.
  void requestReload() { mReload = true; }

 private:
  std::string mLoadedName;  // the fileTextureName the image was loaded for
  std::string mError;       // why the last load failed
  bool mLoaded = false;
  bool mReload = false;
  std::shared_ptr<const RgbaImage> mImage;
};

// The image of a "file" node, as MImage::readFromTextureNode reads it.
std::shared_ptr<const RgbaImage> fileTextureImage(Node& node, std::string& error);
// Makes a "file" node read its file again and dirties what it outputs.
void reloadFileTexture(Node& node);

}  // namespace mimpl
