/*
 * Declares a node class purely through attribute tables: initialize builds the flag sets, lists
 * the rows and hands both tables to addTableAroundUv, whose status it returns. The class overrides
 * no compute, so nothing here derives one attribute from another.
 */
#include "legacygraphnode.h"

#include "legacyattributes.h"

namespace Qor {
namespace Maya {
namespace Reflection {

// Saved scenes refer to the node by this id or by typeName, and the conversion commands recognise
// legacy nodes by the id, so neither may change.
const MTypeId GraphNode::id(0x1345DAD, 1);
const char* const GraphNode::typeName = "morvane";

void* GraphNode::creator() { return new GraphNode(); }

MStatus GraphNode::initialize() {
  using K = AttributeKind;
  // Later sets copy an earlier one and add to it, so KSAH ends up keyable, storable, hidden and
  // affecting appearance. H leaves storable off, which keeps its rows out of saved scenes.
  AttributeFlags H;
  H.hidden = true;
  AttributeFlags SH = H;
  SH.storable = true;
  AttributeFlags KS;
  KS.keyable = KS.storable = true;
  AttributeFlags KSH = KS;
  KSH.hidden = true;
  AttributeFlags KSAH = KSH;
  KSAH.affectsAppearance = true;
  AttributeFlags output;
  output.writable = false;

  // Saved values find their attribute by name, so a renamed row would no longer receive them.
  const AttributeRow before[] = {
      {"globalTextureWidth", "gtw", K::Int, H},    {"globalTextureHeight", "gth", K::Int, H},
      {"editionModeScale", "ems", K::Int, H},      {"globalEngine", "ge", K::Int, H},
      {"workflow", "wf", K::Int, SH},              {"bakeFormat", "gbf", K::Int, SH},
      {"autoBake", "abf", K::Int, SH},             {"package", "p", K::String, KS},
      {"graph", "g", K::String, KSH},              {"myDirty", "da", K::Float, H},
      {"ignoreChanges", "ic", K::Float, H},        {"reload", "rel", K::Float, H},
      {"packageHasBeenLoaded", "phbl", K::Float, H}, {"scriptJobAdded", "sja", K::Int, KSAH},
      {"relocalized", "rlz", K::Int, KSAH},
  };
  const AttributeRow after[] = {
      {"textureWidth", "tw", K::Int, KSAH},           {"textureHeight", "th", K::Int, KSAH},
      {"absoluteTextureWidth", "taw", K::Int, KSAH},  {"absoluteTextureHeight", "tah", K::Int, KSAH},
      {"relativeTextureWidth", "trw", K::Int, KSAH},  {"relativeTextureHeight", "trh", K::Int, KSAH},
      {"textureSizeAbsolute", "tav", K::Int, KSAH},   {"textureLockAspectRatio", "tlar", K::Int, KSAH},
      {"normalFormat", "nf", K::Int, KSAH},           {"outColor", "oc", K::Colour, output},
      {"outAlpha", "oa", K::Float, output},           {"cacheFolder", "cfld", K::String, SH},
      {"cacheStatus", "csts", K::Int, SH},
  };
  return addTableAroundUv(before, KSAH, after);
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
