/*
 * Implements the numerical, string and image inputs of a graph, both as descriptions and as the
 * instances made from them. Setters and reset act only on a real change: they store the value and
 * call postModification, which marks the affected outputs dirty. Separately, checkModified tells
 * whether the value changed: numerical inputs compare with a previous value given by the caller,
 * while strings and images keep a flag that the check clears.
 */
#include "morvane/framework/input.h"

#include "details/detailsassert.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/inputimage.h"
#include "textconversion.h"

#include <cstring>

namespace MorvaneAir {

namespace {

// Gives a value with one in each component, used as the default maximum of a numerical
// description.
template <typename T> struct Ones {
  static T value() { return T(1); }
};
template <typename S> struct Ones<Math::Vector2<S>> {
  static Math::Vector2<S> value() { return {S(1), S(1)}; }
};
template <typename S> struct Ones<Math::Vector3<S>> {
  static Math::Vector3<S> value() { return {S(1), S(1), S(1)}; }
};
template <typename S> struct Ones<Math::Vector4<S>> {
  static Math::Vector4<S> value() { return {S(1), S(1), S(1), S(1)}; }
};

}  // namespace

InputDescBase::~InputDescBase() = default;

template <typename T> InputDescNumerical<T>::InputDescNumerical() : mMax(Ones<T>::value()) {}

// Copies with the concrete type, so GraphDesc can duplicate its inputs through base pointers.
template <typename T> InputDescBase* InputDescNumerical<T>::clone() const {
  return newObject<InputDescNumerical<T>>(*this);
}

template <typename T> InputInstanceBase* InputDescNumerical<T>::makeInstance(GraphInstance& parent) const {
  return newObject<InputInstanceNumerical<T>>(*this, parent);
}

InputDescBase* InputDescImage::clone() const { return newObject<InputDescImage>(*this); }

InputInstanceBase* InputDescImage::makeInstance(GraphInstance& parent) const {
  return newObject<InputInstanceImage>(*this, parent);
}

InputDescBase* InputDescString::clone() const { return newObject<InputDescString>(*this); }

InputInstanceBase* InputDescString::makeInstance(GraphInstance& parent) const {
  return newObject<InputInstanceString>(*this, parent);
}

InputInstanceBase::InputInstanceBase(const InputDescBase& desc, GraphInstance& graph)
    : mDesc(desc), mGraph(graph), mIsSystemInput(desc.mIsSystemInput) {}

InputInstanceBase::~InputInstanceBase() = default;

// Each affected uid must name an output of this same graph, as the result of findOutput is used
// directly.
void InputInstanceBase::postModification() {
  for (UInt uid : mDesc.mAffectedOutputUids) {
    OutputInstance* outinst = mGraph.findOutput(uid);
    MORVANE_ASSERT(outinst!=nullptr);
    outinst->markDirty();
  }
}

// Compares raw bytes, so previousValue must point to at least rawSize() bytes. A value changed
// from 1 to 2 and back to 1 counts as unmodified against a previous 1.
bool InputInstanceNumericalBase::checkModified(const void* previousValue) {
  return std::memcmp(rawValue(), previousValue, rawSize()) != 0;
}

template <typename T>
InputInstanceNumerical<T>::InputInstanceNumerical(const DescType& desc, GraphInstance& graph)
    : InputInstanceNumericalBase(desc, graph), mValue(desc.mDefault) {}

template <typename T> void InputInstanceNumerical<T>::reset() {
  if (TextConversion::differs(mValue, getDescription().mDefault)) {
    mValue = getDescription().mDefault;
    postModification();
  }
}

template <typename T> bool InputInstanceNumerical<T>::differsFromDefault() const {
  return TextConversion::differs(mValue, getDescription().mDefault);
}

template <typename T> string InputInstanceNumerical<T>::valueToText() const {
  return TextConversion::valueToText(mValue);
}

template <typename T> bool InputInstanceNumerical<T>::valueFromText(const string& text) {
  // Parsing works on a copy, so text that fails to parse leaves the input untouched. Text equal to
  // the current value still returns true, though setValue then marks nothing dirty.
  T value = mValue;
  if (!TextConversion::valueFromText(text, value)) return false;
  setValue(value);
  return true;
}

template <typename T> void InputInstanceNumerical<T>::setValue(const T& value) {
  if (TextConversion::differs(value, mValue)) {
    mValue = value;
    postModification();
  }
}

InputInstanceString::InputInstanceString(const InputDescString& desc, GraphInstance& graph)
    : InputInstanceBase(desc, graph), mValue(desc.mDefault) {}

void InputInstanceString::reset() {
  if (mValue != getDescription().mDefault) {
    mValue = getDescription().mDefault;
    mModified = true;
    postModification();
  }
}

bool InputInstanceString::differsFromDefault() const { return mValue != getDescription().mDefault; }

// Ignores the previous value and consumes the flag: a second call without a change between returns
// false. Unlike a numerical input, a string changed from "a" to "b" and back still counts as
// modified.
bool InputInstanceString::checkModified(const void*) {
  const bool modified = mModified;
  mModified = false;
  return modified;
}

void InputInstanceString::setValue(const string& value) {
  if (value != mValue) {
    mValue = value;
    mModified = true;
    postModification();
  }
}

InputInstanceImage::InputInstanceImage(const InputDescImage& desc, GraphInstance& graph)
    : InputInstanceBase(desc, graph) {}

InputInstanceImage::~InputInstanceImage() = default;

void InputInstanceImage::reset() {
  if (mImage) {
    mImage.reset();
    postModification();
    mModified = true;
  }
}

bool InputInstanceImage::differsFromDefault() const { return mImage != nullptr; }

bool InputInstanceImage::checkModified(const void*) {
  if (mImage && mImage->takeModified()) {
    // One report covers both a new image and a change within it; a flag left set would report the
    // same change again on the next call.
    mModified = false;
    return true;
  }
  const bool modified = mModified;
  mModified = false;
  return modified;
}

// Compares pointers, not contents: setting the same image again does nothing, and changes inside
// it are picked up by checkModified through takeModified.
void InputInstanceImage::setImage(const ImagePtr& image) {
  if (image != mImage) {
    mImage = image;
    postModification();
    mModified = true;
  }
}

// The template members are defined in this source file, so each numerical type has to be
// instantiated here; a type left out of the list would fail to link where it is used.
#define MORVANE_INSTANTIATE_NUMERICAL(T) \
  template class InputDescNumerical<T>;  \
  template class InputInstanceNumerical<T>;
MORVANE_FOR_EACH_NUMERICAL_TYPE(MORVANE_INSTANTIATE_NUMERICAL)
#undef MORVANE_INSTANTIATE_NUMERICAL

}  // namespace MorvaneAir
