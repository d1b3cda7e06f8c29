// Naming, creation and reload-time keeping of the dynamic input attributes of the graph node.
#include "nodes/attributemapping.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

// The categories are the link between creation and later syncs: an attribute tagged with one of
// them here is found again through hasCategory. An attribute without the tag is never collected,
// and so never removed, by the sync functions.
const char* const InputCategory = "morvane_input";
const char* const ImageOutputCategory = "morvane_output";
const char* const ValueOutputCategory = "morvane_output_value";

namespace {

// System inputs with fixed attribute names.
struct SpecialInput {
  const char* identifier;
  const char* attribute;
};
// The table is read in both directions, by inputAttributeName and by inputIdentifierOfAttribute,
// so each identifier and each attribute name may appear once only. An identifier missing from it
// gets the plain "input_" prefix.
const SpecialInput SpecialInputs[] = {{"$randomseed", "input_randomseed"},
                                      {"$outputsize", "outputsize"},
                                      {"$time", "input_time"},
                                      {"$pixelsize", "input_pixelsize"}};
const char* const ChildSuffixes[] = {"x", "y", "z", "w"};

// The scalar overload ignores the index, which lets refreshScalar and other templates use the same
// call for a plain number and for a vector. The vector overloads below are more specialized and
// win for vector types; an index past the end gives the last component.
template <typename T> T component(const T& value, unsigned int) { return value; }
template <typename T> T component(const Math::Vector2<T>& v, unsigned int i) { return i == 0 ? v.x : v.y; }
template <typename T> T component(const Math::Vector3<T>& v, unsigned int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
template <typename T> T component(const Math::Vector4<T>& v, unsigned int i) {
  return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}

// A Color widget on a type with fewer than three components does not count as a color. Float4 does
// count, although the attribute made for it holds three components; makeInputAttribute and
// syncInputAttributes both rely on this test and must agree.
bool isColorInput(const InputDescBase& desc) {
  return desc.mWidget == GuiWidget_Color && (desc.mType == MorvaneIOType_Float3 || desc.mType == MorvaneIOType_Float4);
}

// Flags of numeric and image input attributes.
void setNumericFlags(MFnAttribute& fn, const InputDescBase& desc, bool hidden) {
  fn.setKeyable(true);
  fn.setStorable(true);
  // Inputs accept values and connections but cannot be the source of a connection. Being storable,
  // their values are saved with the scene, which is what makes keeping them on reload worthwhile.
  fn.setReadable(false);
  fn.setWritable(true);
  fn.setAffectsAppearance(true);
  fn.setHidden(hidden);
  fn.setNiceNameOverride(desc.mLabel.c_str());
  fn.addToCategory(InputCategory);
}

// Default and soft range of a scalar numeric attribute (or of each child of a compound).
template <typename T> void setScalarRange(MFnNumericAttribute& fn, T defaultValue, double softMin, double softMax) {
  fn.setDefault(defaultValue);
  fn.setSoftMin(softMin);
  fn.setSoftMax(softMax);
}

// The result is a null object when the description's value type is not T, and createInputAttribute
// then adds nothing. The same holds for the other description-based makers below.
template <typename T> MObject makeScalar(const InputInstanceBase& input, MFnNumericData::Type type, const MString& name) {
  const auto* desc = dynamic_cast<const InputDescNumerical<T>*>(&input.mDesc);
  if (desc == nullptr) return MObject();
  MFnNumericAttribute fn;
  MObject attribute = fn.create(name, name, type, static_cast<double>(desc->mDefault));
  double softMax = static_cast<double>(desc->mMax);
  // The seed may use the whole positive range of a 32-bit int, whatever maximum the description
  // gives. Only the soft limit changes, so this sets the slider's range and does not restrict
  // typed values.
  if (input.mDesc.mIdentifier == "$randomseed") softMax = 2147483647.0;
  if (input.mDesc.mIdentifier == "$time") softMax = 1.0;
  // setDefault is overloaded on the argument's type, so a boolean attribute must be given a bool:
  // a toggle whose default is 1 passes true, not the integer 1.
  if (type == MFnNumericData::kBoolean)
    fn.setDefault(desc->mDefault != 0);
  else
    fn.setDefault(desc->mDefault);
  fn.setSoftMin(static_cast<double>(desc->mMin));
  fn.setSoftMax(softMax);
  setNumericFlags(fn, input.mDesc, !input.mDesc.mShownAsPin);
  return attribute;
}

// Compound of `count` scalar children named attribute name + "x", "y", "z".
template <typename V, typename S>
MObject makeCompound(const InputInstanceBase& input, MFnNumericData::Type childType, unsigned int count,
                     const MString& name) {
  const auto* desc = dynamic_cast<const InputDescNumerical<V>*>(&input.mDesc);
  if (desc == nullptr) return MObject();
  MFnCompoundAttribute compound;
  MObject attribute = compound.create(name, name);
  for (unsigned int i = 0; i < count; ++i) {
    // The child name is the parent's name plus one suffix, so "input_offset" with a count of 2
    // gets "input_offsetx" and "input_offsety". The count may not exceed the four entries of
    // ChildSuffixes.
    const MString childName = name + ChildSuffixes[i];
    MFnNumericAttribute child;
    MObject childAttribute = child.create(childName, childName, childType);
    setScalarRange<S>(child, component(desc->mDefault, i), component(desc->mMin, i), component(desc->mMax, i));
    // Children get the same flags and category as their parent. That is why syncInputAttributes
    // has to leave out attributes with a parent when it collects by category.
    setNumericFlags(child, input.mDesc, !input.mDesc.mShownAsPin);
    compound.addChild(childAttribute);
  }
  setNumericFlags(compound, input.mDesc, !input.mDesc.mShownAsPin);
  return attribute;
}

// Lowest soft minimum and highest soft maximum over the components, for attributes whose components
// share one range.
template <typename V> void sharedRange(const InputDescNumerical<V>& desc, unsigned int count, double& low, double& high) {
  low = component(desc.mMin, 0);
  high = component(desc.mMax, 0);
  for (unsigned int i = 1; i < count; ++i) {
    low = std::min(low, static_cast<double>(component(desc.mMin, i)));
    high = std::max(high, static_cast<double>(component(desc.mMax, i)));
  }
}

template <typename V> MObject makeColor(const InputInstanceBase& input, const MString& name) {
  const auto* desc = dynamic_cast<const InputDescNumerical<V>*>(&input.mDesc);
  if (desc == nullptr) return MObject();
  MFnNumericAttribute fn;
  MObject attribute = fn.createColor(name, name);
  // Only the first three components are read, so for a Float4 color the default of the fourth has
  // no place in the attribute.
  fn.setDefault(static_cast<float>(component(desc->mDefault, 0)), static_cast<float>(component(desc->mDefault, 1)),
                static_cast<float>(component(desc->mDefault, 2)));
  double low, high;
  sharedRange(*desc, 3, low, high);
  fn.setSoftMin(low);
  fn.setSoftMax(high);
  // Colors are hidden whatever mShownAsPin says, unlike the other numeric inputs.
  setNumericFlags(fn, input.mDesc, true);
  return attribute;
}

// Serves four-component inputs that are not colors. Float and integer vectors alike are stored as
// doubles, with one soft range for all four components taken from sharedRange.
template <typename V> MObject makeDouble4(const InputInstanceBase& input, const MString& name) {
  const auto* desc = dynamic_cast<const InputDescNumerical<V>*>(&input.mDesc);
  if (desc == nullptr) return MObject();
  MFnNumericAttribute fn;
  MObject attribute = fn.create(name, name, MFnNumericData::k4Double);
  fn.setDefault(static_cast<double>(component(desc->mDefault, 0)), static_cast<double>(component(desc->mDefault, 1)),
                static_cast<double>(component(desc->mDefault, 2)), static_cast<double>(component(desc->mDefault, 3)));
  double low, high;
  sharedRange(*desc, 4, low, high);
  fn.setSoftMin(low);
  fn.setSoftMax(high);
  setNumericFlags(fn, input.mDesc, !input.mDesc.mShownAsPin);
  return attribute;
}

// An image input is a color attribute, so a texture's color can be connected to it and a plain
// color can stand in when nothing is connected. It is not hidden, whatever mShownAsPin says.
MObject makeImage(const InputInstanceBase& input, const MString& name) {
  MFnNumericAttribute fn;
  MObject attribute = fn.createColor(name, name);
  fn.setDefault(0.0f, 0.0f, 0.0f);
  fn.setSoftMin(0.0);
  fn.setSoftMax(1.0);
  setNumericFlags(fn, input.mDesc, false);
  return attribute;
}

// The default text has to be wrapped in a string data object before the attribute can be created.
// The flags differ from setNumericFlags: text is not keyable, is readable and is always hidden, so
// that helper is not used here.
MObject makeString(const InputInstanceBase& input, const MString& name) {
  const auto* desc = dynamic_cast<const InputDescString*>(&input.mDesc);
  if (desc == nullptr) return MObject();
  MFnStringData data;
  const MObject defaultText = data.create(MString(desc->mDefault.c_str()));
  MFnTypedAttribute fn;
  MObject attribute = fn.create(name, name, MFnData::kString, defaultText);
  fn.setKeyable(false);
  fn.setStorable(true);
  fn.setReadable(true);
  fn.setWritable(true);
  fn.setHidden(true);
  fn.setNiceNameOverride(desc->mLabel.c_str());
  fn.addToCategory(InputCategory);
  return attribute;
}

// An attribute that is not numeric gives kInvalid instead of an error, so callers can compare the
// result with the wanted type directly and simply get no match.
unsigned int numericUnitType(const MObject& attribute) {
  MStatus status;
  MFnNumericAttribute fn(attribute, &status);
  return status ? static_cast<unsigned int>(fn.unitType()) : static_cast<unsigned int>(MFnNumericData::kInvalid);
}

bool isScalarOf(const MPlug& plug, MFnNumericData::Type type) {
  return !plug.isArray() && !plug.isCompound() && numericUnitType(plug.attribute()) == static_cast<unsigned int>(type);
}

// Refreshes nice name, default and soft range of a kept scalar attribute without touching its value.
template <typename T> void refreshScalar(const MObject& attribute, const InputDescNumerical<T>& desc, unsigned int index,
                                         const MString& label) {
  MFnNumericAttribute fn(attribute);
  fn.setNiceNameOverride(label);
  fn.setSoftMin(static_cast<double>(component(desc.mMin, index)));
  fn.setSoftMax(static_cast<double>(component(desc.mMax, index)));
  // The kept attribute's own type decides here, not the description's widget: an integer input may
  // sit on a boolean attribute, and setDefault needs the matching argument type.
  if (fn.unitType() == MFnNumericData::kBoolean)
    fn.setDefault(component(desc.mDefault, index) != 0);
  else
    fn.setDefault(component(desc.mDefault, index));
}

template <typename T> void refreshKept(const MPlug& plug, const InputDescBase& base, unsigned int count) {
  const auto* desc = dynamic_cast<const InputDescNumerical<T>*>(&base);
  if (desc == nullptr) return;
  const MString label = base.mLabel.c_str();
  // A scalar's range and default belong to the plug's own attribute. A vector's belong to its
  // children, so there the parent takes only the label and each child is refreshed with its own
  // component.
  if (count == 1) {
    refreshScalar(plug.attribute(), *desc, 0, label);
    return;
  }
  MFnAttribute(plug.attribute()).setNiceNameOverride(label);
  // The second bound guards against a plug with fewer children than the type has components.
  for (unsigned int i = 0; i < count && i < plug.numChildren(); ++i)
    refreshScalar(plug.child(i).attribute(), *desc, i, label);
}

// Called by syncInputAttributes for attributes that passed isAttributeCompatible, so the child
// layout already fits the type. Types without a case keep their label, default and range as they
// are.
void refreshKeptAttribute(const MPlug& plug, const InputInstanceBase& input) {
  const InputDescBase& desc = input.mDesc;
  switch (desc.mType) {
    case MorvaneIOType_Float: refreshKept<float>(plug, desc, 1); break;
    case MorvaneIOType_Integer:
      // Refreshing the seed would replace the soft maximum of 2147483647 set by makeScalar with
      // the one from the description.
      if (desc.mIdentifier != "$randomseed") refreshKept<int>(plug, desc, 1);
      break;
    case MorvaneIOType_Float2: refreshKept<Math::Vector2<float>>(plug, desc, 2); break;
    case MorvaneIOType_Float3: refreshKept<Math::Vector3<float>>(plug, desc, 3); break;
    case MorvaneIOType_Integer2: refreshKept<Math::Vector2<int>>(plug, desc, 2); break;
    case MorvaneIOType_Integer3: refreshKept<Math::Vector3<int>>(plug, desc, 3); break;
    case MorvaneIOType_Image: MFnAttribute(plug.attribute()).setNiceNameOverride(desc.mLabel.c_str()); break;
    default: break;
  }
}

// Gives the long attribute name without the node name or an alias, which makes it comparable with
// the result of inputAttributeName.
MString longPartialName(const MPlug& plug) { return plug.partialName(false, false, false, false, false, true); }

}  // namespace

// Example: "$outputsize" becomes "outputsize" by the table, while "roughness" becomes
// "input_roughness". Saved scenes and the sync look attributes up by these names, so changing the
// scheme would orphan existing values.
MString inputAttributeName(const string& identifier) {
  for (const SpecialInput& special : SpecialInputs)
    if (identifier == special.identifier) return special.attribute;
  return MString("input_") + identifier.c_str();
}

// Reverses inputAttributeName. The table is searched first because its names may also start with
// "input_": "input_time" must give "$time", not "time". An empty string means that the attribute
// is not an input.
string inputIdentifierOfAttribute(const MString& attributeName) {
  for (const SpecialInput& special : SpecialInputs)
    if (attributeName == special.attribute) return special.identifier;
  // Only "input_" attributes carry inputs: other attributes of the node (renderSwitch, cacheFolder, ...)
  // must never be taken for an input whose identifier equals their name's tail.
  const std::string name = attributeName.asChar();
  // The prefix has 6 characters, so a name of 6 or fewer has no identifier after it: "input_"
  // alone gives an empty string, "input_a" gives "a".
  if (name.size() <= 6 || name.compare(0, 6, "input_") != 0) return string();
  return string(name.c_str() + 6);
}

// The separate prefix lets an input and an output share an identifier without their attributes
// colliding.
MString outputAttributeName(const OutputDesc& desc) { return MString("output_") + desc.mIdentifier.c_str(); }

// The order of the tests matters. A toggle or combo box is named by its widget before components
// are counted, and a color with four components must be caught before the "vec4" test.
MString inputTypeName(const InputInstanceBase& input) {
  const InputDescBase& desc = input.mDesc;
  if (desc.isNumerical()) {
    const unsigned int components = componentCount(desc.mType);
    if (desc.mWidget == GuiWidget_ToggleButton) return "boolean";
    if (desc.mWidget == GuiWidget_ComboBox) return "combobox";
    if (components > 2 && desc.mWidget == GuiWidget_Color) return "color";
    if (components == 4) return "vec4";
    if (components == 2 || components == 3) return "vector";
    return "slider";
  }
  if (desc.isString()) return "string";
  if (desc.isImage()) return "image";
  return "";
}

// Decides whether an existing attribute can hold values of the type, and so whether a sync keeps
// it. Only the structure is compared; label, default and range may differ, since the caller
// refreshes those. Used for inputs and for value outputs.
bool isAttributeCompatible(unsigned int type, const MPlug& plug) {
  if (plug.isNull()) return false;
  switch (type) {
    case MorvaneIOType_Float: return isScalarOf(plug, MFnNumericData::kFloat);
    // Toggle-button inputs are boolean attributes; their saved values are kept as well.
    case MorvaneIOType_Integer: return isScalarOf(plug, MFnNumericData::kInt) || isScalarOf(plug, MFnNumericData::kBoolean);
    case MorvaneIOType_String: {
      if (plug.isArray() || plug.isCompound()) return false;
      MStatus status;
      MFnTypedAttribute fn(plug.attribute(), &status);
      return status && fn.attrType() == MFnData::kString;
    }
    case MorvaneIOType_Float2:
    case MorvaneIOType_Float3:
    case MorvaneIOType_Image:
    case MorvaneIOType_Integer2:
    case MorvaneIOType_Integer3: {
      if (!plug.isCompound()) return false;
      const unsigned int count = type == MorvaneIOType_Image ? 3 : componentCount(type);
      // An image is matched as three float children, the layout createColor gives in makeImage.
      const MFnNumericData::Type unit = isFloatKind(type) || type == MorvaneIOType_Image ? MFnNumericData::kFloat
                                                                                      : MFnNumericData::kInt;
      if (plug.numChildren() != count) return false;
      for (unsigned int i = 0; i < count; ++i)
        if (numericUnitType(plug.child(i).attribute()) != static_cast<unsigned int>(unit)) return false;
      return true;
    }
    // Float4 and Integer4 end here, so their four-double attributes are never kept and each sync
    // recreates them. Float4 colors avoid this because syncInputAttributes asks with Float3.
    default: return false;
  }
}

// Picks the maker from the type and, for integers and colors, also from the widget. The object
// returned belongs to no node yet; it is null for an unknown type or a description that does not
// match its type.
MObject makeInputAttribute(const InputInstanceBase& input) {
  const InputDescBase& desc = input.mDesc;
  const MString name = inputAttributeName(desc.mIdentifier);
  switch (desc.mType) {
    case MorvaneIOType_Float: return makeScalar<float>(input, MFnNumericData::kFloat, name);
    case MorvaneIOType_Integer:
      return makeScalar<int>(input, desc.mWidget == GuiWidget_ToggleButton ? MFnNumericData::kBoolean : MFnNumericData::kInt,
                             name);
    case MorvaneIOType_Float2: return makeCompound<Math::Vector2<float>, float>(input, MFnNumericData::kFloat, 2, name);
    case MorvaneIOType_Float3:
      return isColorInput(desc) ? makeColor<Math::Vector3<float>>(input, name)
                                : makeCompound<Math::Vector3<float>, float>(input, MFnNumericData::kFloat, 3, name);
    case MorvaneIOType_Float4:
      return isColorInput(desc) ? makeColor<Math::Vector4<float>>(input, name) : makeDouble4<Math::Vector4<float>>(input, name);
    case MorvaneIOType_Integer2: return makeCompound<Math::Vector2<int>, int>(input, MFnNumericData::kInt, 2, name);
    case MorvaneIOType_Integer3: return makeCompound<Math::Vector3<int>, int>(input, MFnNumericData::kInt, 3, name);
    case MorvaneIOType_Integer4: return makeDouble4<Math::Vector4<int>>(input, name);
    case MorvaneIOType_Image: return makeImage(input, name);
    case MorvaneIOType_String: return makeString(input, name);
    default: return MObject();
  }
}

// The addition is only queued in the modifier, and the attribute appears on the node when the
// caller runs doIt.
void createInputAttribute(const MObject& node, MDGModifier& modifier, const InputInstanceBase& input) {
  const MObject attribute = makeInputAttribute(input);
  if (!attribute.isNull()) modifier.addAttribute(node, attribute);
}

// Brings the node's input attributes in line with the graph: note which ones fit, remove the rest,
// then create the missing ones and refresh the kept ones. With rebuild set nothing is kept, so
// values held by the old attributes are lost. The additions remain queued on return, so the caller
// must run doIt.
void syncInputAttributes(MDGModifier& modifier, const MObject& node, GraphInstance* instance, bool rebuild) {
  if (instance == nullptr || node.isNull()) return;
  MFnDependencyNode fn(node);

  // The list is completed before anything is removed, because removals would shift the indices
  // that attributeCount and attribute(i) work with.
  std::vector<MObject> collected;
  for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
    const MObject attribute = fn.attribute(i);
    MFnAttribute attributeFn(attribute);
    // Children of compounds carry the category too, but they go away with their parent and must
    // not be removed on their own.
    if (attributeFn.isDynamic() && attributeFn.parent().isNull() && attributeFn.hasCategory(InputCategory))
      collected.push_back(attribute);
  }

  std::set<std::string> kept;
  for (const auto& input : instance->getInputs()) {
    const InputDescBase& desc = input->mDesc;
    if (desc.mIdentifier == "$outputsize") continue;
    MStatus status;
    const MPlug plug = fn.findPlug(inputAttributeName(desc.mIdentifier), true, &status);
    // A Float4 color lives on a three-child float attribute, so it has to be tested as Float3;
    // asked as Float4 it would never be compatible.
    const unsigned int type = isColorInput(desc) ? MorvaneIOType_Float3 : desc.mType;
    if (status && !plug.isNull() && plug.isDynamic() && isAttributeCompatible(type, plug) && !rebuild)
      kept.insert(longPartialName(plug).asChar());
  }

  for (const MObject& attribute : collected)
    if (kept.count(longPartialName(MPlug(node, attribute)).asChar()) == 0) modifier.removeAttribute(node, attribute);
  // Removals must take effect before additions are queued. An input that changed from Float to
  // Float3 keeps its name, and the old attribute has to be gone before the new one can take it.
  modifier.doIt();

  for (const auto& input : instance->getInputs()) {
    const InputDescBase& desc = input->mDesc;
    if (desc.mIdentifier == "$outputsize") continue;
    const MString name = inputAttributeName(desc.mIdentifier);
    // An input reaches this branch when it is new, when its type no longer fits or when rebuild is
    // set.
    if (kept.count(name.asChar()) == 0) {
      createInputAttribute(node, modifier, *input);
      continue;
    }
    refreshKeptAttribute(fn.findPlug(name, true), *input);
  }
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
