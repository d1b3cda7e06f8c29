/*
 * Evaluates a texture node: compute reads the node's attributes, maps its uv through the
 * placement, picks one pixel without filtering and stores colour and alpha together. The image
 * comes from a cache inside the node, which compute and fileTextureImage share, so a file is read
 * once for both. A reload request just sets a flag and dirties the outputs; the reading happens at
 * the next use.
 */
#include "image/filetexturenode.h"

#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "image/placement.h"
#include "system/session.h"

#include <maya/MFileObject.h>

#include <algorithm>

namespace mimpl {

namespace {
// An attribute the node lacks reads as 0.
double number(Node& node, const char* attribute) {
  Attribute* a = node.findAttribute(attribute);
  return a ? readValue(PlugAddr{&node, pathOf(a)}).number : 0.0;
}

void store(Node& node, const char* attribute, double value) {
  PlugAddr plug{&node, pathOf(node.findAttribute(attribute))};
  // The value goes in first and the plug is marked clean after it, since compute has just brought
  // it up to date.
  storeValue(plug, Value::ofNumber(value));
  markClean(plug);
}

Placement placementOf(Node& node) {
  Placement p;
  p.repeatU = number(node, "repeatU");
  p.repeatV = number(node, "repeatV");
  p.offsetU = number(node, "offsetU");
  p.offsetV = number(node, "offsetV");
  p.rotateDegrees = number(node, "rotateUV");
  p.wrapU = number(node, "wrapU") != 0.0;
  p.wrapV = number(node, "wrapV") != 0.0;
  return p;
}

// The pixel nearest to (u, v) in the unit square; v = 0 is the image's bottom row.
const float* nearestPixel(const RgbaImage& image, double u, double v) {
  // The upper limit matters at the edge: with width 4, u = 0.5 gives column 2, while u = 1 gives 4
  // and is pulled back to 3.
  auto column = std::min(static_cast<unsigned int>(std::max(u, 0.0) * image.width), image.width - 1);
  auto fromBottom = std::min(static_cast<unsigned int>(std::max(v, 0.0) * image.height), image.height - 1);
  unsigned int row = image.height - 1 - fromBottom;
  return &image.pixels[(static_cast<size_t>(row) * image.width + column) * 4];
}
}  // namespace

std::shared_ptr<const RgbaImage> FileTextureNode::image(Node& node, std::string& error) {
  std::string name = readValue(PlugAddr{&node, pathOf(node.findAttribute("fileTextureName"))}).text;
  if (!mLoaded || mReload || name != mLoadedName) {
    // Set before the outcome is known, so a failed load is remembered too: a missing file is not
    // looked up and logged again until the name changes or a reload is requested.
    mLoaded = true;
    mReload = false;
    mLoadedName = name;
    // Drops just this node's reference; a caller still holding the old image keeps it.
    mImage.reset();
    mError.clear();
    bool found = false;
    std::string path = name.empty() ? "" : MFileObject::getResolvedFullName(name.c_str(), found).asChar();
    auto loaded = std::make_shared<RgbaImage>();
    if (name.empty()) {
      mError = "the node " + node.name + " names no texture file";
    } else if (!found) {
      mError = "the texture file \"" + name + "\" of " + node.name + " does not exist";
    } else if (!readImageFile(path, *loaded, mError)) {
      mError = "the texture file \"" + name + "\" of " + node.name + " cannot be read: " + mError;
    } else {
      mImage = loaded;
    }
    // Reported once per load; an empty name is not a fault of its own.
    if (!mImage && !name.empty()) Session::get().log.error(mError);
  }
  error = mError;
  return mImage;
}

MStatus FileTextureNode::compute(const MPlug& plug, MDataBlock&) {
  Node& node = *plug.impl()->node;
  Attribute* a = plug.impl()->attribute();
  if (a != node.findAttribute("outColor") && a != node.findAttribute("outAlpha")) return MStatus::kUnknownParameter;
  // These defaults, with alpha 0, remain when there is no image or the uv falls outside a texture
  // that does not wrap.
  double color[3] = {number(node, "defaultColorR"), number(node, "defaultColorG"), number(node, "defaultColorB")};
  double alpha = 0.0;
  std::string error;
  std::shared_ptr<const RgbaImage> loaded = image(node, error);
  double u = number(node, "uCoord"), v = number(node, "vCoord");
  if (loaded && placeUv(placementOf(node), u, v)) {
    const float* pixel = nearestPixel(*loaded, u, v);
    for (int c = 0; c < 3; ++c) color[c] = pixel[c];
    alpha = pixel[3];
  }
  // Replaces the alpha, using the default colour if no pixel was sampled: (1, 0.5, 0) gives 0.3 +
  // 0.295 = 0.595. The offset is added afterwards.
  if (number(node, "alphaIsLuminance") != 0.0) alpha = 0.3 * color[0] + 0.59 * color[1] + 0.11 * color[2];
  alpha += number(node, "alphaOffset");
  store(node, "outColorR", color[0]);
  store(node, "outColorG", color[1]);
  store(node, "outColorB", color[2]);
  store(node, "outAlpha", alpha);
  // The store calls cleaned the three children; the compound parent needs its own mark.
  markClean(PlugAddr{&node, pathOf(node.findAttribute("outColor"))});
  return MStatus::kSuccess;
}

std::shared_ptr<const RgbaImage> fileTextureImage(Node& node, std::string& error) {
  auto* texture = dynamic_cast<FileTextureNode*>(node.user.get());
  if (!texture) {
    error = node.name + " is not a file texture node";
    return nullptr;
  }
  return texture->image(node, error);
}

void reloadFileTexture(Node& node) {
  auto* texture = dynamic_cast<FileTextureNode*>(node.user.get());
  if (!texture) return;
  texture->requestReload();
  for (const char* out : {"outColor", "outAlpha"}) markDirty(PlugAddr{&node, pathOf(node.findAttribute(out))});
}

}  // namespace mimpl
