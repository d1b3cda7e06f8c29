// The renderer's binding to the engine library and the archive linker: owns the engine context and the
// current handle, links graph states into one engine binary, maps uids to engine indices, applies
// render options and collects engine textures to release.
#pragma once

#include "details/detailsdynload.h"
#include "morvane/framework/callbacks.h"
#include "morvane/framework/platform.h"
#include "morvane/framework/renderoptions.h"

#include <morvane_linker.h>

#include <atomic>
#include <mutex>

namespace MorvaneAir {

class RenderCallbacks;

namespace Details {

class GraphState;
struct LinkContext;

// The graph states of one link, sorted by graph-state uid.
using LinkGraphs = vector<GraphState*>;

class Engine {
public:
  // The engine context, released with it.
  class Context {
  public:
    Context(Engine& engine, RenderCallbacks* callbacks);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    MorvaneContext* get() const { return mContext; }

  private:
    Engine& mEngine;
    MorvaneContext* mContext = nullptr;
  };

  // Binds the library when it is not null (see switchLibrary).
  Engine(const RenderOptions& options, void* library);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Client: rebinds to another library; false when it cannot be bound.
  bool switchLibrary(void* library);
  // Client: applies options; false when the engine asks for a new run.
  bool setOptions(const RenderOptions& options);
  // Render thread: links the graphs into one binary and rebinds the handle, keeping the cache.
  bool link(RenderCallbacks* callbacks, LinkGraphs& graphs);
  // Creates the engine context unless there is one (done by the first link).
  void createContext(RenderCallbacks* callbacks);
  // Render thread: drops every queued engine job.
  void flush();
  // Any thread: asks the current computation to return early.
  void stop();
  // Client: asks the context to restore its rendering states.
  void restoreRenderStates();
  // Render thread: releases handle, queued textures and context.
  void releaseEngine();
  // Any thread: queues an engine texture for release on the render thread.
  void enqueueRelease(const TextureAgnostic& texture);
  // Render thread: releases every queued texture.
  void releaseTextures();

  const EngineVersion& getVersion() const { return mDynLoad.getVersion(); }
  const DynLoad& getDynLoad() const { return mDynLoad; }
  MorvaneHandle* getHandle() const { return mHandle; }
  MorvaneContext* getContext() const { return mContextInstance ? mContextInstance->get() : nullptr; }
  UInt getInstanceUid() const { return mInstanceUid; }
  bool hasTexturesToRelease() const { return mHasTexturesToRelease.load(); }
  std::size_t pendingReleaseCount() const;
  // The binaries of the last links; at most one is non-empty between links.
  const vector<unsigned char>& getBinaryData(std::size_t which) const { return mMvnbinDatas[which]; }

  // Linker callback: records a uid change of the graph being pushed.
  void callbackLinkerUIDCollision(MorvaneLinkerUIDCollisionType type, UInt previousUid, UInt newUid);

  // Calls a bound engine function; callbacks it triggers on this thread find this engine.
  template <DynLoad::Functions F, typename... Args> auto call(Args... args) const;
  // The engine whose call is running on this thread, or null.
  static const Engine* callingEngine();

private:
  void createLinker();
  void releaseLinker();
  void fillResources(const RenderOptions& options);
  void linkOutput(LinkContext& context, UInt index);
  void fillIndices(LinkGraphs& graphs);

  const UInt mInstanceUid;
  DynLoad mDynLoad;
  UniquePtr<Context> mContextInstance;
  vector<unsigned char> mMvnbinDatas[2];
  void* mCacheMapping = nullptr;
  MorvaneHandle* mHandle = nullptr;
  std::mutex mHandleMutex;
  MorvaneLinkerContext* mLinkerContext = nullptr;
  MorvaneLinkerHandle* mLinkerHandle = nullptr;
  MorvaneResources mResources;
  LinkContext* mCurrentLinkContext = nullptr;
  deque<TextureAgnostic> mToReleaseTextures;
  mutable std::mutex mReleaseMutex;
  std::atomic<bool> mHasTexturesToRelease{false};
  std::uint64_t mMaxNodeSize;
};

namespace EngineCalls {
// Marks the engine whose call runs on this thread, for the callbacks the call triggers.
class Scope {
public:
  explicit Scope(const Engine* engine);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

private:
  const Engine* mPrevious;
};
}  // namespace EngineCalls

template <DynLoad::Functions F, typename... Args> auto Engine::call(Args... args) const {
  EngineCalls::Scope scope(this);
  return mDynLoad.get<F>()(args...);
}

}  // namespace Details
}  // namespace MorvaneAir
