#pragma once
// How the viewport draws shading nodes: per node, the override its type's classification names
// (created once), the shader instance built from the override's fragment, and the mappings.
#include "dg/node.h"

#include <maya/MPxShadingNodeOverride.h>
#include <maya/MShaderManager.h>

#include <memory>
#include <string>
#include <vector>

namespace mimpl {
namespace render {

class FragmentLibrary;

struct ShadingNodeDraw {
  NodePtr node;
  std::string classification, registrant;  // of the creator that made the override
  MHWRender::MAttributeParameterMappingList mappings;
  std::unique_ptr<MHWRender::MShaderInstance> shader;
  // Declared last so that it is destroyed first, while what it may release still exists.
  std::unique_ptr<MHWRender::MPxShadingNodeOverride> override;
};

class ShadingNodeDraws {
 public:
  ~ShadingNodeDraws();
  // Whether a registered creator draws nodes of this type.
  static bool drawable(const Node& node);
  // The node's draw, made on first use; null with `error` set when no override can draw it.
  ShadingNodeDraw* prepare(const NodePtr& node, MHWRender::DrawAPI api, const FragmentLibrary& fragments,
                           std::string& error);
  // One viewport update: updateDG, then updateShader with the shader and mappings.
  static void update(ShadingNodeDraw& draw);
  // Destroys the overrides a creator made (it is being deregistered).
  void dropCreatedBy(const std::string& classification, const std::string& registrant);
  // Destroys the overrides of nodes no longer in the scene.
  void dropRemovedNodes();
  void clear();
  size_t size() const { return mDraws.size(); }

 private:
  std::vector<std::unique_ptr<ShadingNodeDraw>> mDraws;
};

}  // namespace render
}  // namespace mimpl
