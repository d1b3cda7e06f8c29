/*
 * Sets up its node type from flag sets and two tables, one for each side of the uv compounds, and
 * returns the status of addTableAroundUv, so the first attribute that fails ends initialize. The
 * class overrides no compute, so its output attributes are never calculated here.
 */
#include "legacyoutputnode.h"

#include "legacyattributes.h"

namespace Qor {
namespace Maya {
namespace Reflection {

// Must stay unchanged and distinct from GraphNode::id, because Maya looks up node types by id.
const MTypeId OutputNode::id(0x1346DAD, 1);
const char* const OutputNode::typeName = "morvaneOutput";

void* OutputNode::creator() { return new OutputNode(); }

MStatus OutputNode::initialize() {
  using K = AttributeKind;
  AttributeFlags AH;
  AH.affectsAppearance = AH.hidden = true;
  AttributeFlags KSA;
  KSA.keyable = KSA.storable = KSA.affectsAppearance = true;
  AttributeFlags KSAH = KSA;
  KSAH.hidden = true;
  AttributeFlags SH;
  SH.storable = SH.hidden = true;
  AttributeFlags H;
  H.hidden = true;
  // Still writable, so it can be set or driven, but it cannot be the source of a connection.
  AttributeFlags unreadable = AH;
  unreadable.readable = false;
  AttributeFlags output;
  output.writable = false;
  AttributeFlags hiddenOutput = output;
  hiddenOutput.hidden = true;

  // wrapperID starts at -1; rows without a fifth value take the default of 0 from AttributeRow.
  const AttributeRow before[] = {
      {"wrapperID", "wid", K::Int, AH, -1},   {"reloading", "rel", K::Int, AH},
      {"inColor", "ic", K::Colour, KSA},      {"inAlpha", "ia", K::Float, KSA},
      {"channelName", "on", K::String, SH},   {"imageFormat", "if", K::String, SH},
      {"myDirty", "da", K::Float, unreadable},
  };
  const AttributeRow after[] = {
      {"needToDeleteData", "ntdd", K::Float, H}, {"fileNodeName", "fnn", K::String, SH},
      {"imagesExportPath", "iep", K::String, SH}, {"outFile", "of", K::String, output},
      {"outImage", "oi", K::String, output},     {"outPtr", "op", K::Colour, hiddenOutput},
      {"outColor", "oc", K::Colour, output},     {"outAlpha", "oa", K::Float, output},
      {"outSize", "os", K::Int, hiddenOutput},
  };
  return addTableAroundUv(before, KSAH, after);
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
