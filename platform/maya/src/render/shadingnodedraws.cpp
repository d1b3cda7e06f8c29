/*
 * Keeps one draw per shading node in mDraws and builds it on first request. prepare picks a
 * creator by the node type's classification, makes the override, checks it against the drawing API
 * and the registered fragments, and has buildShader turn the fragment's parameters and the
 * attribute mappings into a shader instance. update then lets the override feed that shader, so it
 * needs a draw that prepare returned. The drop functions and clear destroy draws, and pointers to
 * those draws end with them.
 */
#include "render/shadingnodedraws.h"

#include "render/fragmentlibrary.h"
#include "render/overridecreators.h"
#include "render/shaderdata.h"

#include <algorithm>

namespace mimpl {
namespace render {

using namespace MHWRender;

namespace {
// Parameters that may be renamed get the node's name, as they do when several nodes share a
// shader; code must use the resolved names.
std::string resolvedName(const MAttributeParameterMapping& mapping, const Node& node) {
  // With renaming allowed, parameter "color" on node "file1" becomes "color_file1".
  std::string name = mapping.parameterName().asChar();
  return mapping.allowRename() ? name + "_" + node.name : name;
}

std::unique_ptr<MShaderInstance> buildShader(const Fragment& fragment, const Node& node,
                                             MAttributeParameterMappingList& custom,
                                             MAttributeParameterMappingList& mappings) {
  // Parameters named like an attribute of the node are mapped to it unless a custom mapping
  // says otherwise.
  mappings.clear();
  for (auto& p : fragment.parameters)
    if (!custom.findByParameterName(p.name.c_str()) && node.findAttribute(p.name))
      mappings.append(MAttributeParameterMapping(p.name.c_str(), p.name.c_str(), true, true));
  // The loop above skipped parameters that have a custom mapping, so appending these adds no rival
  // to an automatic one.
  for (unsigned int i = 0; i < custom.length(); ++i) mappings.append(*custom.getMapping(i));
  auto data = std::make_unique<ShaderData>();
  data->fragment = fragment.name;
  for (auto& p : fragment.parameters) {
    const MAttributeParameterMapping* m = mappings.findByParameterName(p.name.c_str());
    // The name comes from the same resolvedName that fills the mappings below, so the resolved
    // name in a mapping finds this parameter. An unmapped parameter keeps the fragment's name.
    data->parameters.push_back({m ? resolvedName(*m, node) : p.name, parameterTypeOf(p.type), {}, nullptr, nullptr});
  }
  for (unsigned int i = 0; i < mappings.length(); ++i) {
    MAttributeParameterMapping* m = mappings.mapping(i);
    // A mapping of a parameter the fragment lacks stays unresolved.
    if (fragment.findParameter(m->parameterName().asChar())) m->setResolvedParameterName(resolvedName(*m, node).c_str());
  }
  return std::make_unique<MShaderInstance>(std::move(data));
}
}  // namespace

ShadingNodeDraws::~ShadingNodeDraws() { clear(); }

void ShadingNodeDraws::clear() {
  // One at a time: an override's destructor may call back into the viewport.
  while (!mDraws.empty()) mDraws.pop_back();
}

// True only means that a creator matches; prepare can still fail on the override itself, the
// drawing API or the fragment.
bool ShadingNodeDraws::drawable(const Node& node) {
  return node.type && OverrideCreators::get().forNodeClassification(node.type->classification) != nullptr;
}

ShadingNodeDraw* ShadingNodeDraws::prepare(const NodePtr& node, DrawAPI api, const FragmentLibrary& fragments,
                                           std::string& error) {
  // A node prepared before gets its existing draw back; api and fragments count only while a draw
  // is being made.
  for (auto& d : mDraws)
    if (d->node == node) return d.get();
  const OverrideCreator* creator =
      node->type ? OverrideCreators::get().forNodeClassification(node->type->classification) : nullptr;
  if (!creator) {
    error = "no shading node override draws " + node->name;
    return nullptr;
  }
  // The draw stays local until every check has passed, so a failure destroys it with its override,
  // leaves no entry behind, and lets the next call try again.
  auto draw = std::make_unique<ShadingNodeDraw>();
  draw->node = node;
  // These two strings are what dropCreatedBy matches when the creator is deregistered.
  draw->classification = creator->classification;
  draw->registrant = creator->registrant;
  draw->override.reset(creator->creator(MObject(node)));
  if (!draw->override) {
    error = "the shading node override of " + node->name + " was not created";
    return nullptr;
  }
  if (!(draw->override->supportedDrawAPIs() & api)) {
    error = "the shading node override of " + node->name + " does not support the viewport's drawing API";
    return nullptr;
  }
  std::string fragmentName = draw->override->fragmentName().asChar();
  const Fragment* fragment = fragments.find(fragmentName);
  if (!fragment) {
    error = "the fragment \"" + fragmentName + "\" that draws " + node->name + " is not registered";
    return nullptr;
  }
  MAttributeParameterMappingList custom;
  draw->override->getCustomMappings(custom);
  draw->shader = buildShader(*fragment, *node, custom, draw->mappings);
  mDraws.push_back(std::move(draw));
  return mDraws.back().get();
}

void ShadingNodeDraws::update(ShadingNodeDraw& draw) {
  draw.override->updateDG();
  draw.override->updateShader(*draw.shader, draw.mappings);
}

void ShadingNodeDraws::dropCreatedBy(const std::string& classification, const std::string& registrant) {
  // Walking backwards, an erase shifts only entries that were already visited.
  for (size_t i = mDraws.size(); i-- > 0;)
    if (mDraws[i]->classification == classification && mDraws[i]->registrant == registrant)
      mDraws.erase(mDraws.begin() + static_cast<long>(i));
}

void ShadingNodeDraws::dropRemovedNodes() {
  // Either flag being false drops the draw; a node that comes back to the scene gets a new
  // override from the next prepare.
  for (size_t i = mDraws.size(); i-- > 0;)
    if (!mDraws[i]->node->alive || !mDraws[i]->node->inScene) mDraws.erase(mDraws.begin() + static_cast<long>(i));
}

}  // namespace render
}  // namespace mimpl
