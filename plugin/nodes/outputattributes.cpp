// Output attributes of the graph node: value attributes of numerical outputs and the connection
// attributes of image outputs, kept or rebuilt when the graph changes or reloads.
#include "nodes/attributemapping.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>

#include "morvane/framework/renderresult.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

const char* const ChildSuffixes[] = {"x", "y", "z"};

// Value outputs are computed, so they are neither keyable nor saved with the scene, and they can
// feed connections but not receive them. An empty label leaves the nice name Maya derives from the
// attribute name.
void setValueOutputFlags(MFnAttribute& fn, const OutputDesc& desc) {
  fn.setKeyable(false);
  fn.setStorable(false);
  fn.setReadable(true);
  fn.setWritable(false);
  if (!desc.mLabel.empty()) fn.setNiceNameOverride(desc.mLabel.c_str());
  fn.addToCategory(ValueOutputCategory);
}

// Children share the parent's flags and category, so dynamicAttributesOf has to filter them out by
// parent. The count may be at most 3, the number of suffixes.
MObject makeValueCompound(const OutputDesc& desc, MFnNumericData::Type childType, unsigned int count) {
  const MString name = outputAttributeName(desc);
  MFnCompoundAttribute compound;
  MObject attribute = compound.create(name, name);
  for (unsigned int i = 0; i < count; ++i) {
    const MString childName = name + ChildSuffixes[i];
    MFnNumericAttribute child;
    MObject childAttribute = child.create(childName, childName, childType);
    setValueOutputFlags(child, desc);
    compound.addChild(childAttribute);
  }
  setValueOutputFlags(compound, desc);
  return attribute;
}

MObject makeValueScalar(const OutputDesc& desc, MFnNumericData::Type type) {
  const MString name = outputAttributeName(desc);
  MFnNumericAttribute fn;
  MObject attribute = fn.create(name, name, type);
  setValueOutputFlags(fn, desc);
  return attribute;
}

MPlug componentPlug(const MPlug& plug, unsigned int i) { return plug.isArray() ? plug[i] : plug.child(i); }

// Gives null when the result holds another type than T. The pointer refers into the result, so it
// must not be used after the result is released.
template <typename T> const T* resultValue(const RenderResultBase& result) {
  const auto* numerical = dynamic_cast<const RenderResultNumerical<T>*>(&result);
  return numerical != nullptr ? &numerical->mValue : nullptr;
}

void writeComponents(const MPlug& plug, const float* values, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) componentPlug(plug, i).setFloat(values[i]);
}
void writeComponents(const MPlug& plug, const int* values, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) componentPlug(plug, i).setInt(values[i]);
}

template <typename V, typename S> void writeVector(const MPlug& plug, const RenderResultBase& result, unsigned int count) {
  if (const V* value = resultValue<V>(result)) {
    // The components are read as consecutive values of S, which relies on the vector type storing
    // them without gaps. The tests on count keep a two-component vector from being read past its
    // end; the unused places become zero.
    const S components[4] = {reinterpret_cast<const S*>(value)[0], reinterpret_cast<const S*>(value)[1],
                             count > 2 ? reinterpret_cast<const S*>(value)[2] : S{},
                             count > 3 ? reinterpret_cast<const S*>(value)[3] : S{}};
    const unsigned int available = plug.isArray() ? plug.numElements() : plug.numChildren();
    // Limits the write to the components the attribute really has.
    writeComponents(plug, components, std::min(count, available));
  }
}

// Returns top-level attributes only, since children of a compound are removed together with it.
// The list is a snapshot, which lets the caller remove attributes without disturbing this index
// loop.
std::vector<MObject> dynamicAttributesOf(const MFnDependencyNode& fn, const char* category) {
  std::vector<MObject> attributes;
  for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
    const MObject attribute = fn.attribute(i);
    MFnAttribute attributeFn(attribute);
    if (attributeFn.isDynamic() && attributeFn.parent().isNull() && attributeFn.hasCategory(category))
      attributes.push_back(attribute);
  }
  return attributes;
}

std::string attributeNameOf(const MObject& attribute) { return MFnAttribute(attribute).name().asChar(); }

}  // namespace

// Only the first use counts. The range test comes before the table lookup, so a use the table does
// not cover gives "UNKNOWN" instead of an index past its end.
MString outputUsageText(const OutputDesc& desc) {
  if (desc.mChannelUses.empty() || desc.mChannelUses[0] >= ChannelUse_Count) return "UNKNOWN";
  return ChannelUseTexts[desc.mChannelUses[0]];
}

// An override counts only if it names a format: with Keep, the format from the graph's description
// still applies.
int effectivePixelFormat(const OutputInstance& output) {
  if (output.isFormatOverridden() && output.getFormatOverride().pixelFormat != OutputFormat::Keep)
    return static_cast<int>(output.getFormatOverride().pixelFormat);
  return output.mDesc.mFormat;
}

// Gives a null object for image outputs and unknown types, which createValueOutputAttribute
// reports as false. Vectors of two or three become compounds, while four components use Maya's own
// four-double type.
MObject makeValueOutputAttribute(const OutputInstance& output) {
  const OutputDesc& desc = output.mDesc;
  switch (desc.mType) {
    case MorvaneIOType_Float: return makeValueScalar(desc, MFnNumericData::kFloat);
    case MorvaneIOType_Integer:
      return makeValueScalar(desc, desc.mValueKind == 3 ? MFnNumericData::kBoolean : MFnNumericData::kInt);
    case MorvaneIOType_Float2: return makeValueCompound(desc, MFnNumericData::kFloat, 2);
    case MorvaneIOType_Float3: return makeValueCompound(desc, MFnNumericData::kFloat, 3);
    case MorvaneIOType_Integer2: return makeValueCompound(desc, MFnNumericData::kInt, 2);
    case MorvaneIOType_Integer3: return makeValueCompound(desc, MFnNumericData::kInt, 3);
    case MorvaneIOType_Float4:
    case MorvaneIOType_Integer4: return makeValueScalar(desc, MFnNumericData::k4Double);
    default: return MObject();
  }
}

// The attribute is only queued; it exists on the node once the modifier's doIt has run.
bool createValueOutputAttribute(const MObject& node, MDGModifier& modifier, const OutputInstance& output) {
  const MObject attribute = makeValueOutputAttribute(output);
  return !attribute.isNull() && modifier.addAttribute(node, attribute);
}

// The string attribute acts as the connection point for an output node. Unlike value outputs it is
// storable and writable, and it is hidden. It is tagged with its own category, so the sync can
// treat the two kinds differently.
MObject makeImageOutputAttribute(const OutputInstance& output) {
  const MString name = outputAttributeName(output.mDesc);
  MFnTypedAttribute fn;
  MObject attribute = fn.create(name, name, MFnData::kString);
  fn.setKeyable(false);
  fn.setStorable(true);
  fn.setReadable(true);
  fn.setWritable(true);
  fn.setHidden(true);
  fn.addToCategory(ImageOutputCategory);
  return attribute;
}

// The return value tells whether the output is a numerical one, not whether something was written:
// true also comes back when no result was waiting or the plug is null.
bool writeValueOutput(const MPlug& plug, OutputInstance& output) {
  // Leaving before grabResult keeps an image's results in the queue for whoever handles images.
  if (output.mDesc.mType == MorvaneIOType_Image) return false;
  // Only the newest of the waiting results matters.
  UniquePtr<RenderResultBase> result = output.grabResult();
  for (UniquePtr<RenderResultBase> newer = output.grabResult(); newer; newer = output.grabResult())
    result = std::move(newer);
  // The queue has been emptied by now even if the plug is null, so results for an output without
  // an attribute do not pile up.
  if (!result || plug.isNull()) return true;
  MPlug target = plug;
  switch (output.mDesc.mType) {
    case MorvaneIOType_Float:
      if (const float* value = resultValue<float>(*result)) target.setFloat(*value);
      break;
    case MorvaneIOType_Integer:
      if (const int* value = resultValue<int>(*result)) target.setInt(*value);
      break;
    case MorvaneIOType_Float2: writeVector<Math::Vector2<float>, float>(plug, *result, 2); break;
    case MorvaneIOType_Float3: writeVector<Math::Vector3<float>, float>(plug, *result, 3); break;
    case MorvaneIOType_Float4: writeVector<Math::Vector4<float>, float>(plug, *result, 4); break;
    case MorvaneIOType_Integer2: writeVector<Math::Vector2<int>, int>(plug, *result, 2); break;
    case MorvaneIOType_Integer3: writeVector<Math::Vector3<int>, int>(plug, *result, 3); break;
    case MorvaneIOType_Integer4: writeVector<Math::Vector4<int>, int>(plug, *result, 4); break;
    default: break;
  }
  return true;
}

// Works in the same order as the input sync: decide what to keep, remove the rest, then create or
// relabel. Image attributes are only kept or removed here, never created; createOutputNode adds
// them. New value attributes are still queued on return, so the caller must run doIt.
void syncOutputAttributes(MDGModifier& modifier, const MObject& node, GraphInstance* instance) {
  if (instance == nullptr || node.isNull()) return;
  MFnDependencyNode fn(node);
  const std::vector<MObject> imageAttributes = dynamicAttributesOf(fn, ImageOutputCategory);
  const std::vector<MObject> valueAttributes = dynamicAttributesOf(fn, ValueOutputCategory);

  std::set<std::string> keptImages, keptValues;
  for (const auto& output : instance->getOutputs()) {
    MStatus status;
    const MString name = outputAttributeName(output->mDesc);
    const MPlug plug = fn.findPlug(name, true, &status);
    if (!status || plug.isNull() || !plug.isDynamic()) continue;
    if (output->mDesc.mType == MorvaneIOType_Image) {
      // An image attribute has no use without its connection, so an unconnected one is left out of
      // the kept set and removed below.
      if (plug.isConnected()) {
        keptImages.insert(name.asChar());
        // The node from the earlier load is still connected, so it is handed the output of the
        // present graph instance.
        attachOutputToNode(plug, *output);
      }
    } else if (isAttributeCompatible(output->mDesc.mType, plug)) {
      keptValues.insert(name.asChar());
    }
  }

  for (const MObject& attribute : imageAttributes) {
    if (keptImages.count(attributeNameOf(attribute)) != 0) continue;
    deleteOutputNetwork(MPlug(node, attribute), modifier);
    // The deletions and disconnections queued by deleteOutputNetwork must be carried out first, so
    // that the attribute has no connections left when its removal is queued.
    modifier.doIt();
    modifier.removeAttribute(node, attribute);
  }
  for (const MObject& attribute : valueAttributes)
    if (keptValues.count(attributeNameOf(attribute)) == 0) modifier.removeAttribute(node, attribute);
  // Old attributes must be gone before new ones are queued, because an output whose type changed
  // uses the same attribute name again.
  modifier.doIt();

  for (const auto& output : instance->getOutputs()) {
    if (output->mDesc.mType == MorvaneIOType_Image) continue;
    const MString name = outputAttributeName(output->mDesc);
    // Names missing from the kept set cover both new outputs and those whose old attribute had an
    // unsuitable type.
    if (keptValues.count(name.asChar()) == 0)
      createValueOutputAttribute(node, modifier, *output);
    else
      MFnAttribute(fn.findPlug(name, true).attribute()).setNiceNameOverride(output->mDesc.mLabel.c_str());
  }
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
