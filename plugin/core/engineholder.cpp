/*
 * Opens the engine library, proves it usable with a throwaway context, then hands it to the one
 * renderer. Asynchronous requests gather in mPending and go out together through submit, which
 * records the run id that later requests test before they submit again. Blocking renders bypass
 * that queue and switch the callbacks off meanwhile. The queue holds raw pointers, so retire must
 * run before an instance is destroyed.
 */
#include "core/engineholder.h"

#include "morvane/framework/graph.h"
#include "morvane/framework/runflags.h"
#include "morvane_engine.h"

#include <algorithm>
#include <dlfcn.h>

namespace Qor {
namespace Maya {
namespace Core {

namespace {
// Used by submit alone; renderBlocking passes 0 instead.
constexpr MorvaneAir::UInt AsyncRunFlags = MorvaneAir::RunFlag_NoWait | MorvaneAir::RunFlag_Supersede |
                                           MorvaneAir::RunFlag_Prioritize | MorvaneAir::RunFlag_KeepComputing;

// Whether the engine library can make a context here (a GPU engine needs a working driver); the engine
// says why on the standard error stream when it cannot. A library that lacks these functions is left
// to the renderer's binding, which reports it.
bool canCreateContext(void* library) {
  const auto getVersion = reinterpret_cast<PFN_morvaneGetCurrentVersionImpl>(::dlsym(library, "morvaneGetCurrentVersionImpl"));
  const auto init = reinterpret_cast<PFN_morvaneContextInitImpl>(::dlsym(library, "morvaneContextInitImpl"));
  const auto release = reinterpret_cast<PFN_morvaneContextRelease>(::dlsym(library, "morvaneContextRelease"));
  if (getVersion == nullptr || init == nullptr || release == nullptr) return true;
  MorvaneVersion version{};
  if (getVersion(&version, MORVANE_API_VERSION) != 0) return true;
  // A zero return is not enough for success: the context must also have been filled in.
  MorvaneContext* context = nullptr;
  const MorvaneContextData data{};
  if (init(&context, &data, MORVANE_API_VERSION, version.platformApiEnum) != 0 || context == nullptr) return false;
  // The context was only a probe; the renderer is given the library handle, not this context.
  release(context);
  return true;
}
}

EngineHolder::EngineHolder() { mPending.reserve(10); }

EngineHolder::~EngineHolder() { release(); }

EngineHolder::LoadResult EngineHolder::load(const std::string& libraryPath, const MorvaneAir::RenderOptions& options,
                                            std::string& error) {
  release();
  mLibrary = ::dlopen(libraryPath.c_str(), RTLD_LAZY);
  if (mLibrary == nullptr) {
    // dlerror may return null, and a std::string must not be assigned from a null pointer.
    const char* text = ::dlerror();
    error = text != nullptr ? text : "unknown error";
    return LoadResult::LibraryMissing;
  }
  if (!canCreateContext(mLibrary)) {
    ::dlclose(mLibrary);
    // Cleared so that a later release does not close the same handle twice.
    mLibrary = nullptr;
    return LoadResult::NoContext;
  }
  mRenderer = MorvaneAir::makeUnique<MorvaneAir::Renderer>(options, mLibrary);
  return LoadResult::Loaded;
}

void EngineHolder::release() {
  // The renderer goes before dlclose, since it was built on the library and its code must still be
  // mapped while it is destroyed.
  mRenderer.reset();
  mPending.clear();
  mLastRunId = 0;
  if (mLibrary != nullptr) ::dlclose(mLibrary);
  mLibrary = nullptr;
}

void EngineHolder::attachCallbacks() {
  if (mRenderer) mRenderer->setRenderCallbacks(&mCallbacks);
}

void EngineHolder::queueRender(MorvaneAir::GraphInstance* instance) {
  if (instance == nullptr || !mRenderer) return;
  // Queued before the pending test, so a request made during a run is kept until submitPending or
  // a later queueRender sends it.
  mPending.push_back(instance);
  if (mRenderer->isPending(mLastRunId)) return;
  submit();
}

bool EngineHolder::submitPending() {
  if (mPending.empty()) return true;
  if (!mRenderer || mRenderer->isPending(mLastRunId)) return false;
  submit();
  return true;
}

void EngineHolder::submit() {
  mLastRunId = 0;
  // One run serves the whole queue: three requests made during a run become three pushes and a
  // single run.
  for (MorvaneAir::GraphInstance* pending : mPending) mRenderer->push(*pending);
  mLastRunId = mRenderer->run(AsyncRunFlags, 0);
  mPending.clear();
}

void EngineHolder::renderBlocking(MorvaneAir::GraphInstance* instance) {
  if (instance == nullptr || !mRenderer) return;
  int expected = 0;
  // Only the caller that moves the guard from 0 to 1 touches the callbacks; a call that overlaps
  // it just renders.
  if (!mBlockingGuard.compare_exchange_strong(expected, 1)) {
    mRenderer->push(*instance);
    mRenderer->run(0, 0);
    return;
  }
  mRenderer->setRenderCallbacks(nullptr);
  mRenderer->push(*instance);
  mRenderer->run(0, 0);
  // The exchange succeeds only if the guard equals this value, and it still holds 0 from the first
  // exchange.
  expected = 1;
  if (mBlockingGuard.compare_exchange_strong(expected, 0)) mRenderer->setRenderCallbacks(&mCallbacks);
}

void EngineHolder::retire(const MorvaneAir::GraphInstances& instances) {
  if (instances.empty()) return;
  // Removes every queued copy of each instance first, so that no later submit can push a dead
  // pointer; the flush then deals with runs already started.
  for (const auto& instance : instances)
    mPending.erase(std::remove(mPending.begin(), mPending.end(), instance.get()), mPending.end());
  if (mRenderer) mRenderer->flush();
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
