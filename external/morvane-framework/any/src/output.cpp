/*
 * Keeps the changing state of one graph output: its dirty flag, its queue of render tokens and its
 * format override. Tokens are queued by pushToken() and searched in that order by grabResult(). An
 * override that draws channels from other outputs registers this output with them, so that
 * markDirty() on a source also dirties the outputs that depend on it.
 */
#include "morvane/framework/output.h"

#include "details/detailsassert.h"
#include "details/detailsrendertoken.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/renderresult.h"

#include <algorithm>

namespace MorvaneAir {

ChannelUse OutputDesc::defaultChannelUse() const {
  return mChannelUses.empty() ? ChannelUse_UNKNOWN : mChannelUses.front();
}

string OutputDesc::defaultChannelName() const {
  return mChannelNames.empty() ? string("UNKNOWN") : mChannelNames.front();
}

bool OutputFormat::operator==(const OutputFormat& other) const {
  if (pixelFormat != other.pixelFormat || mipmapCount != other.mipmapCount || flipMode != other.flipMode ||
      widthOverride != other.widthOverride || heightOverride != other.heightOverride)
    return false;
  for (int i = 0; i < 4; ++i) {
    const ChannelSource& a = channelSources[i];
    const ChannelSource& b = other.channelSources[i];
    if (a.outputUid != b.outputUid || a.sourceChannel != b.sourceChannel || a.rangeLow != b.rangeLow ||
        a.rangeHigh != b.rangeHigh)
      return false;
  }
  return true;
}

OutputInstance::OutputInstance(const OutputDesc& desc, GraphInstance& graph) : mDesc(desc), mGraph(graph) {}

OutputInstance::~OutputInstance() = default;

// Goes one level deep: the flag of each dependent is set directly, without visiting its own
// dependents, so two outputs that use each other as sources cause no endless recursion.
void OutputInstance::markDirty() {
  mDirty = true;
  for (OutputInstance* dependent : mFormatDependents) dependent->mDirty = true;
}

// Reads and clears in one step, so a second call gives false until something marks the output
// again.
bool OutputInstance::takeDirty() {
  const bool dirty = mDirty;
  mDirty = false;
  return dirty;
}

void OutputInstance::pushToken(const RenderTokenPtr& token) { mRenderTokens.push_back(token); }

// Removable tokens are dropped from the front only; one that sits behind a token still in use
// stays queued. The first token that yields a result hands over its ownership, and null means that
// no token had one.
UniquePtr<RenderResultBase> OutputInstance::grabResult() {
  while (!mRenderTokens.empty() && mRenderTokens.front()->canRemove()) mRenderTokens.pop_front();
  for (const RenderTokenPtr& token : mRenderTokens)
    if (RenderResultBase* result = token->takeResult()) return UniquePtr<RenderResultBase>(result);
  return nullptr;
}

void OutputInstance::releaseEngineResults(UInt engineUid) {
  // The predicate is itself the release call, and remove_if makes it exactly once per token;
  // tokens that answer true leave the queue and the others keep their order.
  auto released = [engineUid](const RenderTokenPtr& token) { return token->releaseEngineImage(engineUid); };
  mRenderTokens.erase(std::remove_if(mRenderTokens.begin(), mRenderTokens.end(), released), mRenderTokens.end());
}

void OutputInstance::overrideFormat(const OutputFormat& format) {
  if (mDesc.mType != MorvaneIOType_Image) MORVANE_ASSERT(0);
  // Saved before the assignment overwrites them, since they tell which sources hold a link to this
  // output.
  UInt previousUids[4];
  for (int i = 0; i < 4; ++i) previousUids[i] = mFormatOverride.channelSources[i].outputUid;
  mFormatOverride = format;

  // All old links are dropped before the new ones are made, so that a source named by several channels
  // (before or after) stays linked exactly once.
  auto isRealUid = [](UInt uid) { return uid != 0 && uid != OutputFormat::Keep; };
  if (mFormatOverridden) {
    for (int i = 0; i < 4; ++i) {
      if (!isRealUid(previousUids[i])) continue;
      OutputInstance* outcomp = mGraph.findOutput(previousUids[i]);
      MORVANE_ASSERT(outcomp!=nullptr);
      auto& dependents = outcomp->mFormatDependents;
      auto ite = std::find(dependents.begin(), dependents.end(), this);
      // A source used by two old channels was linked once, so the second channel finds nothing
      // left to erase.
      if (ite != dependents.end()) dependents.erase(ite);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const UInt uid = mFormatOverride.channelSources[i].outputUid;
    if (!isRealUid(uid)) continue;
    OutputInstance* source = mGraph.findOutput(uid);
    if (source == nullptr) MORVANE_ASSERT(0);
    auto& dependents = source->mFormatDependents;
    if (std::find(dependents.begin(), dependents.end(), this) == dependents.end()) dependents.push_back(this);
  }
  // Tells the next call that there are old links to drop; on the first call that step is skipped.
  mFormatOverridden = true;
  mDirty = true;
}

}  // namespace MorvaneAir
