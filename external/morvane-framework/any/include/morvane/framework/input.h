// Graph inputs: descriptions read from the archive and the per-instance values.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/output.h"
#include "morvane/framework/types.h"

#include <memory>
#include <utility>

namespace MorvaneAir {

class GraphInstance;
// Declared only by name: the header holds this type through a shared pointer, and GraphInstance
// through references, so neither needs its full definition. Including graph.h would be circular,
// since it includes this header.
class InputImage;

// Index of the inputgui "widget" text.
enum GuiWidget : unsigned int {
  // The numbers are written out because each is a position in the widget texts. Inserting a value
  // in the middle would shift the ones after it, so index 3 would no longer mean Color.
  GuiWidget_None = 0,
  GuiWidget_Slider = 1,
  GuiWidget_Angle = 2,
  GuiWidget_Color = 3,
  GuiWidget_ToggleButton = 4,
  GuiWidget_ComboBox = 5,
  GuiWidget_Image = 6
};

class InputInstanceBase;

class InputDescBase {
public:
  // Virtual because GraphDesc owns descriptions through base pointers. deleteObject also relies on
  // the type being polymorphic to find the start of the allocation before releasing it.
  virtual ~InputDescBase();
  // Exactly one of these three tests is true for each concrete kind below, so they tell which
  // downcast is valid. A true isNumerical still leaves T open.
  virtual bool isNumerical() const = 0;
  virtual bool isImage() const = 0;
  virtual bool isString() const = 0;
  virtual const void* rawDefault() const = 0;
  // Copies the concrete kind through a base pointer. GraphDesc holds its inputs in move-only
  // pointers, so its copy cannot be member by member.
  virtual InputDescBase* clone() const = 0;
  virtual InputInstanceBase* makeInstance(GraphInstance& parent) const = 0;

  string mIdentifier;
  UInt mUid = 0;
  MorvaneIOType mType = MorvaneIOType_Float;
  string mLabel;
  // Uids rather than pointers, so they keep their meaning in a copied description;
  // GraphInstance::findOutput turns one into the live output.
  vector<UInt> mAffectedOutputUids;
  bool mIsSystemInput = false;
  string mGuiGroup;
  string mDescriptionText;
  bool mShownAsPin = false;
  GuiWidget mWidget = GuiWidget_None;
  string mVisibleIf;
  string mUserTag;
  vector<string> mChannelNames;
  vector<ChannelUse> mChannelUses;
};

// Free of T, so component labels can be reached without knowing the value type.
class InputDescNumericalBase : public InputDescBase {
public:
  vector<string> mComponentLabels;
};

template <typename T> class InputDescNumerical : public InputDescNumericalBase {
public:
  using ValueType = T;
  using ComboItem = std::pair<T, string>;

  bool isNumerical() const override { return true; }
  bool isImage() const override { return false; }
  bool isString() const override { return false; }
  const void* rawDefault() const override { return &mDefault; }
  InputDescBase* clone() const override;
  InputInstanceBase* makeInstance(GraphInstance& parent) const override;

  T mDefault{};
  T mMin{};
  T mMax{};
  // A float whatever T is, including the int and vector inputs.
  float mStep = 0.01f;
  bool mClamp = false;
  vector<ComboItem> mComboItems;

  InputDescNumerical();
};

class InputDescImage : public InputDescBase {
public:
  bool isNumerical() const override { return false; }
  bool isImage() const override { return true; }
  bool isString() const override { return false; }
  const void* rawDefault() const override { return nullptr; }
  InputDescBase* clone() const override;
  InputInstanceBase* makeInstance(GraphInstance& parent) const override;

  bool mColorImage = true;
  bool mFloatImage = false;
};

class InputDescString : public InputDescBase {
public:
  bool isNumerical() const override { return false; }
  bool isImage() const override { return false; }
  bool isString() const override { return true; }
  // Null although a text default exists: generic code has to go through mDefault of this class
  // instead.
  const void* rawDefault() const override { return nullptr; }
  InputDescBase* clone() const override;
  InputInstanceBase* makeInstance(GraphInstance& parent) const override;

  string mDefault;
};

class InputInstanceBase {
public:
  InputInstanceBase(const InputDescBase& desc, GraphInstance& graph);
  InputInstanceBase(const InputInstanceBase&) = delete;
  InputInstanceBase& operator=(const InputInstanceBase&) = delete;

  virtual void reset() = 0;
  virtual bool differsFromDefault() const = 0;
  virtual ~InputInstanceBase();
  // Whether the value changed with respect to what the renderer last pushed.
  virtual bool checkModified(const void* previousValue) = 0;

  // Marks every output this input alters dirty.
  void postModification();
  const InputDescBase& getDescription() const { return mDesc; }

  // Both are references, so the description and the graph instance must outlive this input.
  const InputDescBase& mDesc;
  GraphInstance& mGraph;
  // A const value of its own: changing the flag in the description later does not reach instances
  // already built.
  const bool mIsSystemInput;
};

class InputInstanceNumericalBase : public InputInstanceBase {
public:
  using InputInstanceBase::InputInstanceBase;
  // Implemented once for every T. This class has no T, so the value is reachable here only as the
  // bytes given by rawValue and rawSize, 4 of them for a float.
  bool checkModified(const void* previousValue) override;
  virtual string valueToText() const = 0;
  virtual bool valueFromText(const string& text) = 0;
  virtual const void* rawValue() const = 0;
  virtual std::size_t rawSize() const = 0;
};

template <typename T> class InputInstanceNumerical : public InputInstanceNumericalBase {
public:
  using ValueType = T;
  using DescType = InputDescNumerical<T>;

  InputInstanceNumerical(const DescType& desc, GraphInstance& graph);

  void reset() override;
  bool differsFromDefault() const override;
  string valueToText() const override;
  bool valueFromText(const string& text) override;
  const void* rawValue() const override { return &mValue; }
  std::size_t rawSize() const override { return sizeof(T); }

  const T& getValue() const { return mValue; }
  void setValue(const T& value);
  // Hides the base version rather than overriding it, so a call through a base reference still
  // yields InputDescBase. The cast holds because the constructor accepts only a DescType.
  const DescType& getDescription() const { return static_cast<const DescType&>(mDesc); }

protected:
  T mValue;
};

class InputInstanceString : public InputInstanceBase {
public:
  InputInstanceString(const InputDescString& desc, GraphInstance& graph);

  void reset() override;
  bool differsFromDefault() const override;
  bool checkModified(const void* previousValue) override;

  const string& getValue() const { return mValue; }
  void setValue(const string& value);
  const InputDescString& getDescription() const { return static_cast<const InputDescString&>(mDesc); }

protected:
  string mValue;
  bool mModified = false;
};

class InputInstanceImage : public InputInstanceBase {
public:
  using ImagePtr = std::shared_ptr<InputImage>;

  InputInstanceImage(const InputDescImage& desc, GraphInstance& graph);
  ~InputInstanceImage() override;

  void reset() override;
  bool differsFromDefault() const override;
  bool checkModified(const void* previousValue) override;

  // Refers to the member itself; copy the pointer to keep the picture alive after another one is
  // set.
  const ImagePtr& getImage() const { return mImage; }
  void setImage(const ImagePtr& image);
  const InputDescImage& getDescription() const { return static_cast<const InputDescImage&>(mDesc); }

protected:
  ImagePtr mImage;
  // Belongs to this input alone. The shared picture carries its own flag, cleared by takeModified,
  // so the two can differ.
  bool mModified = false;
};

// The supported value types, applied to whatever macro is passed as X. It stays defined after this
// header so that other files can expand the same list.
#define MORVANE_FOR_EACH_NUMERICAL_TYPE(X) \
  X(float)                                 \
  X(Math::Vector2<float>)                  \
  X(Math::Vector3<float>)                  \
  X(Math::Vector4<float>)                  \
  X(int)                                   \
  X(Math::Vector2<int>)                    \
  X(Math::Vector3<int>)                    \
  X(Math::Vector4<int>)

#define MORVANE_DECLARE_NUMERICAL(T)              \
  extern template class InputDescNumerical<T>;   \
  extern template class InputInstanceNumerical<T>;
// Yields two declarations per type, for int InputDescNumerical<int> and
// InputInstanceNumerical<int>, which stop each includer from instantiating them implicitly. Bodies
// such as setValue are not in this header, so one source file must instantiate the same list
// explicitly or linking fails.
MORVANE_FOR_EACH_NUMERICAL_TYPE(MORVANE_DECLARE_NUMERICAL)
#undef MORVANE_DECLARE_NUMERICAL

}  // namespace MorvaneAir
