// Graph description (one graph of an archive) and graph instance (one live, editable copy of it).
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/input.h"
#include "morvane/framework/output.h"
#include "morvane/framework/preset.h"
#include "morvane/framework/types.h"

#include <utility>

namespace MorvaneAir {

class PackageDesc;
namespace Details {
class States;
}

class GraphDesc {
public:
  using UidIndex = std::pair<UInt, std::size_t>;
  using InputDescs = vector<UniquePtr<InputDescBase>>;

  GraphDesc() = default;
  GraphDesc(const GraphDesc& other);
  GraphDesc(GraphDesc&& other) = default;
  GraphDesc& operator=(const GraphDesc& other);
  GraphDesc& operator=(GraphDesc&& other) = default;
  ~GraphDesc();

  // Build the uid tables; once each, after the outputs and the inputs are read.
  void commitInputs();
  void commitOutputs();
  // Index of the (first) input / output with this uid, or the container size.
  std::size_t findInput(UInt uid) const;
  std::size_t findOutput(UInt uid) const;

  string mPackageUrl;
  string mLabel;
  string mDescription;
  string mCategory;
  string mKeywords;
  string mAuthor;
  string mAuthorUrl;
  string mUserTag;
  vector<OutputDesc> mOutputs;
  InputDescs mInputs;
  Presets mPresets;
  Math::Vector3<float> mPhysicalSize{0.0f, 0.0f, 0.0f};
  vector<unsigned char> mIcon;
  PackageDesc* mParent = nullptr;
  vector<UidIndex> mSortedOutputs;
  vector<UidIndex> mSortedInputs;
};

class GraphInstance {
public:
  using Inputs = vector<UniquePtr<InputInstanceBase>>;
  using Outputs = vector<UniquePtr<OutputInstance>>;

  explicit GraphInstance(const GraphDesc& desc);
  ~GraphInstance();
  GraphInstance(const GraphInstance&) = delete;
  GraphInstance& operator=(const GraphInstance&) = delete;

  const Inputs& getInputs() const { return mInputs; }
  const Outputs& getOutputs() const { return mOutputs; }
  InputInstanceBase* findInput(UInt uid) const;
  OutputInstance* findOutput(UInt uid) const;

  // Renderer state holders that track this instance; each is told when the instance dies.
  void plugState(Details::States* states);
  void unplugState(Details::States* states);
  const vector<Details::States*>& getStates() const { return mStates; }

  const GraphDesc& mDesc;
  const UInt mInstanceId;
  void* mHostData = nullptr;  // free for the host
  vector<OutputInstance*> mImageOutputs;
  vector<OutputInstance*> mNumericalOutputs;

protected:
  Outputs mOutputs;
  Inputs mInputs;
  vector<Details::States*> mStates;
};

}  // namespace MorvaneAir
