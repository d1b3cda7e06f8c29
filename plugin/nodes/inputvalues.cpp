// Copying input values between the graph instance and the graph node's attributes.
#include "nodes/attributemapping.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>

#include <algorithm>
#include <type_traits>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

// The engine computes nothing larger than 2^13 pixels a side for a graph node.
constexpr int MaxOutputSizeExponent = 13;

// Writable counterpart of a component lookup: transferVector goes through the returned pointer to
// change one component in place. The pointer is valid only as long as the vector passed in.
template <typename T> T* componentPointer(T& value, unsigned int) { return &value; }
template <typename T> T* componentPointer(Math::Vector2<T>& v, unsigned int i) { return i == 0 ? &v.x : &v.y; }
template <typename T> T* componentPointer(Math::Vector3<T>& v, unsigned int i) {
  return i == 0 ? &v.x : i == 1 ? &v.y : &v.z;
}
template <typename T> T* componentPointer(Math::Vector4<T>& v, unsigned int i) {
  return i == 0 ? &v.x : i == 1 ? &v.y : i == 2 ? &v.z : &v.w;
}

// Component i of a vector attribute: the element of an array plug, the child of a compound.
MPlug componentPlug(const MPlug& plug, unsigned int i) { return plug.isArray() ? plug[i] : plug.child(i); }

// The overloads on float and int let the transfer templates choose the matching plug call from the
// component type alone.
void readComponent(const MPlug& plug, float& value) { value = plug.asFloat(); }
void readComponent(const MPlug& plug, int& value) { value = plug.asInt(); }
void writeComponent(MPlug plug, float value) { plug.setFloat(value); }
void writeComponent(MPlug plug, int value) { plug.setInt(value); }

// Exponents of "$outputsize" are limited to what the engine can compute; a warning names the node when
// the limit changes the input.
void clampOutputSize(const MPlug& plug, Math::Vector2<int>& exponents, const Math::Vector2<int>& current) {
  const Math::Vector2<int> requested = exponents;
  exponents.x = std::min(std::max(exponents.x, 0), MaxOutputSizeExponent);
  exponents.y = std::min(std::max(exponents.y, 0), MaxOutputSizeExponent);
  const bool limited = exponents.x != requested.x || exponents.y != requested.y;
  if (limited && (exponents.x != current.x || exponents.y != current.y))
    MGlobal::displayWarning("Morvane - Output size of " + MFnDependencyNode(plug.node()).name() +
                            " is limited to 2^0 to 2^13 pixels per side");
}

// Returns false, with both sides untouched, when the input's value type is not T. The plug is
// passed by value because writing needs a non-const MPlug; the copy still refers to the same
// attribute.
template <typename T> bool transferScalar(MPlug plug, InputInstanceBase& base, bool toAttribute) {
  auto* input = dynamic_cast<InputInstanceNumerical<T>*>(&base);
  if (input == nullptr) return false;
  if (toAttribute) {
    writeComponent(plug, input->getValue());
    return true;
  }
  T value;
  readComponent(plug, value);
  input->setValue(value);
  return true;
}

template <typename V, typename S> bool transferVector(const MPlug& plug, InputInstanceBase& base, bool toAttribute) {
  auto* input = dynamic_cast<InputInstanceNumerical<V>*>(&base);
  if (input == nullptr) return false;
  const unsigned int available = plug.isArray() ? plug.numElements() : plug.numChildren();
  // The attribute may have fewer components than the input. A Float4 color has three children, so
  // count is min(4, 3) = 3 and the plug is never asked for a fourth.
  const unsigned int count = std::min(componentCount(base.mDesc.mType), available);
  // Starting from the current value keeps components the attribute cannot supply: for a color with
  // three children, w stays as the graph instance has it.
  V value = input->getValue();
  for (unsigned int i = 0; i < count; ++i) {
    S* target = componentPointer(value, i);
    if (toAttribute)
      writeComponent(componentPlug(plug, i), *target);
    else
      readComponent(componentPlug(plug, i), *target);
  }
  // In this direction only the attribute changes, so neither the limit nor setValue applies.
  if (toAttribute) return true;
  // The check has to happen at compile time because clampOutputSize accepts only integer pairs;
  // with a plain if, the other vector types would not compile. getValue still returns the old
  // value here, which serves as the "current" argument.
  if constexpr (std::is_same<V, Math::Vector2<int>>::value)
    if (base.mDesc.mIdentifier == "$outputsize") clampOutputSize(plug, value, input->getValue());
  input->setValue(value);
  return true;
}

}  // namespace

// Copies one value in the direction given by toAttribute. False means that nothing usable was
// found: a null plug, an unknown type, an input object of another type than its description says,
// or a failed string or image transfer.
bool transferInputValue(const MPlug& plug, InputInstanceBase& input, bool toAttribute) {
  if (plug.isNull()) return false;
  switch (input.mDesc.mType) {
    case MorvaneIOType_Float: return transferScalar<float>(plug, input, toAttribute);
    case MorvaneIOType_Integer: return transferScalar<int>(plug, input, toAttribute);
    case MorvaneIOType_Float2: return transferVector<Math::Vector2<float>, float>(plug, input, toAttribute);
    case MorvaneIOType_Float3: return transferVector<Math::Vector3<float>, float>(plug, input, toAttribute);
    case MorvaneIOType_Float4: return transferVector<Math::Vector4<float>, float>(plug, input, toAttribute);
    case MorvaneIOType_Integer2: return transferVector<Math::Vector2<int>, int>(plug, input, toAttribute);
    case MorvaneIOType_Integer3: return transferVector<Math::Vector3<int>, int>(plug, input, toAttribute);
    case MorvaneIOType_Integer4: return transferVector<Math::Vector4<int>, int>(plug, input, toAttribute);
    case MorvaneIOType_String: {
      auto* text = dynamic_cast<InputInstanceString*>(&input);
      if (text == nullptr) return false;
      // setString is not const, so it is called on a copy that refers to the same attribute.
      MPlug target = plug;
      if (toAttribute) return target.setString(text->getValue().c_str());
      text->setValue(string(plug.asString().asChar()));
      return true;
    }
    case MorvaneIOType_Image: {
      auto* image = dynamic_cast<InputInstanceImage*>(&input);
      return image != nullptr && transferImageInput(plug, *image, toAttribute);
    }
    default: return false;
  }
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
