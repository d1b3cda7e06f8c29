// Graph outputs: the description read from the archive and the per-instance output with its result queue.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

#include <memory>

namespace MorvaneAir {

class GraphInstance;
class RenderResultBase;
namespace Details {
class RenderToken;
}

// Usage of a channel: index into ChannelUseTexts.
enum ChannelUse : unsigned int {
  ChannelUse_diffuse, ChannelUse_baseColor, ChannelUse_opacity, ChannelUse_emissive, ChannelUse_ambient,
  ChannelUse_ambientOcclusion, ChannelUse_mask, ChannelUse_normal, ChannelUse_bump, ChannelUse_height,
  ChannelUse_displacement, ChannelUse_specular, ChannelUse_specularLevel, ChannelUse_specularColor,
  ChannelUse_glossiness, ChannelUse_roughness, ChannelUse_anisotropyLevel, ChannelUse_anisotropyAngle,
  ChannelUse_transmissive, ChannelUse_reflection, ChannelUse_refraction, ChannelUse_coatWeight,
  ChannelUse_coatSpecularLevel, ChannelUse_coatColor, ChannelUse_coatRoughness, ChannelUse_coatNormal,
  ChannelUse_environment, ChannelUse_IOR, ChannelUse_scattering, ChannelUse_scattering0, ChannelUse_scattering1,
  ChannelUse_scattering2, ChannelUse_scattering3, ChannelUse_any, ChannelUse_metallic, ChannelUse_panorama,
  ChannelUse_UNKNOWN,
  ChannelUse_Count
};

// The 37 usage texts, indexed by ChannelUse.
extern const char* const ChannelUseTexts[ChannelUse_Count];

struct OutputDesc {
  string mIdentifier;
  UInt mUid = 0;
  MorvaneIOType mType = MorvaneIOType_Image;
  vector<string> mChannelNames;
  vector<ChannelUse> mChannelUses;
  int mFormat = 0;
  UInt mMipmapCount = 0;
  bool mSizeIsRelative = false;
  int mWidthLog2 = 0;
  int mHeightLog2 = 0;
  string mLabel;
  string mGroup;
  string mVisibleIf;
  int mValueKind = 0;  // 0 image, 1 integer, 2 other value, 3 boolean integer
  string mUserTag;
  vector<UInt> mAffectingInputUids;
  bool mOptionsChanged = false;

  ChannelUse defaultChannelUse() const;
  string defaultChannelName() const;
};

// Where one result channel comes from.
struct ChannelSource {
  UInt outputUid;  // 0xFFFFFFFF this output, 0 no source, else an output of the same graph instance
  UInt sourceChannel;
  float rangeLow;
  float rangeHigh;
};

// Per-instance format override; 0xFFFFFFFF keeps what the description says.
struct OutputFormat {
  static constexpr UInt Keep = 0xFFFFFFFFu;

  UInt pixelFormat = Keep;
  UInt mipmapCount = Keep;
  UInt flipMode = 0;
  UInt widthOverride = Keep;
  UInt heightOverride = Keep;
  ChannelSource channelSources[4] = {{Keep, 0, 0.0f, 1.0f}, {Keep, 1, 0.0f, 1.0f}, {Keep, 2, 0.0f, 1.0f},
                                     {Keep, 3, 0.0f, 1.0f}};

  bool operator==(const OutputFormat& other) const;
  bool operator!=(const OutputFormat& other) const { return !(*this == other); }
};

class OutputInstance {
public:
  using RenderTokenPtr = std::shared_ptr<Details::RenderToken>;
  using RenderTokens = deque<RenderTokenPtr>;

  OutputInstance(const OutputDesc& desc, GraphInstance& graph);
  ~OutputInstance();
  OutputInstance(const OutputInstance&) = delete;
  OutputInstance& operator=(const OutputInstance&) = delete;

  // Marks this output and the outputs whose override takes a channel from it.
  void markDirty();
  // Returns the dirty flag and clears it.
  bool takeDirty();
  void pushToken(const RenderTokenPtr& token);
  // The oldest result still waiting in the queue, or null; the caller owns it.
  UniquePtr<RenderResultBase> grabResult();
  // Hands the image results produced by the engine with this uid back to it.
  void releaseEngineResults(UInt engineUid);
  // Image outputs only.
  void overrideFormat(const OutputFormat& format);

  const OutputDesc& mDesc;
  GraphInstance& mGraph;
  bool mEnabled = true;
  void* mHostData = nullptr;  // free for the host

  const OutputDesc& getDesc() const { return mDesc; }
  bool isDirty() const { return mDirty; }
  const RenderTokens& getRenderTokens() const { return mRenderTokens; }
  const OutputFormat& getFormatOverride() const { return mFormatOverride; }
  bool isFormatOverridden() const { return mFormatOverridden; }
  const vector<OutputInstance*>& getFormatDependents() const { return mFormatDependents; }

protected:
  bool mDirty = true;
  RenderTokens mRenderTokens;
  OutputFormat mFormatOverride;
  bool mFormatOverridden = false;
  vector<OutputInstance*> mFormatDependents;
};

}  // namespace MorvaneAir
