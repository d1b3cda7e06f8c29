/*
 * Drives one engine library: links graph states into a binary, creates the handle that computes
 * it, and turns the engine's C callbacks into calls on the push, image and global callback
 * objects. A link builds a new handle beside the old one, moves the cache across, swaps the two
 * under mHandleMutex and then maps uids to handle indices. setOptions() and stop() take the same
 * mutex, so they cannot meet a handle that is being replaced. Textures to free wait in a queue
 * with its own mutex. Handle and context must be gone before the library changes or the engine is
 * destroyed.
 */
#include "details/detailsengine.h"

#include "details/detailsassert.h"
#include "details/detailsgraphbinary.h"
#include "details/detailsgraphstate.h"
#include "details/detailslinkcontext.h"
#include "details/detailslinkdata.h"
#include "details/detailsrenderpushio.h"
#include "morvane/framework/inputimage.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderresult.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace MorvaneAir {
namespace Details {

namespace {

std::atomic<UInt> engineCounter{0};
// The engine whose call is running on this thread, set by EngineCalls::Scope. Being per thread,
// engines working in parallel do not overwrite each other's marker.
thread_local const Engine* tCallingEngine = nullptr;

// True when a channel takes its own data unchanged. For channel 2 that means source channel 2 of
// the same output with range 0 to 1; source channel 0, or a range of 0.25 to 1, makes it a remap.
bool isIdentitySource(const ChannelSource& source, UInt channel) {
  return source.outputUid == OutputFormat::Keep && source.sourceChannel == channel && source.rangeLow == 0.0f &&
         source.rangeHigh == 1.0f;
}

// Copies the value out of the raw bytes instead of casting the pointer, which avoids aliasing
// trouble. T must be trivially copyable and no larger than the caller's 16-byte buffer.
template <typename T> RenderResultBase* makeNumerical(const unsigned char* value) {
  T typed;
  std::memcpy(&typed, value, sizeof(T));
  return newObject<RenderResultNumerical<T>>(typed);
}

}  // namespace

// ---- Engine callbacks (render thread, inside engine calls) ------------------------------------------

void morvaneAirDetailsEngineCallbackOutputCompleted(MorvaneHandle* handle, uint32_t outputIndex, void* userData) {
  // The user data is the push the output belongs to. It supplies both the engine to query and the
  // output's type, which decides whether a texture or a plain value is fetched.
  auto* pushio = static_cast<RenderPushIO*>(userData);
  MORVANE_ASSERT(pushio!=nullptr);
  Engine* engine = pushio->getEngine();
  MORVANE_ASSERT(engine!=nullptr);
  RenderResultBase* result = nullptr;
  const UInt type = pushio->getOutputType(outputIndex);
  if (type == MorvaneIOType_Image) {
    TextureAgnostic texture{};
    // enqueueRelease() asserts that a texture carries its engine's platform value, so it is set
    // before the engine fills the record.
    texture.platform = engine->getVersion().platformApiEnum;
    // An output the engine could not make (too large for memory, an allocation that failed) delivers no
    // result: the sizes come from the user, so this is no broken invariant.
    const int res = engine->call<DynLoad::Func_morvaneHandleGetOutputs>(handle, MORVANE_GET_TEXTURE, outputIndex, 1u,
                                                                        static_cast<void*>(&texture));
    if (res == 0) {
      MorvaneContext* context = engine->call<DynLoad::Func_morvaneHandleGetParentContext>(handle);
      MORVANE_ASSERT(context!=nullptr);
      result = newObject<RenderResultImage>(texture, context, engine);
    }
  } else if (type <= MorvaneIOType_Integer || (type >= MorvaneIOType_Integer2 && type <= MorvaneIOType_Integer4)) {
    // Sixteen bytes hold the largest case, four components of four bytes. The type test above
    // admits just the float and integer types, so the default branch below can only mean Integer2
    // to Integer4's last member, Integer4.
    alignas(16) unsigned char value[16] = {};
    const int res = engine->call<DynLoad::Func_morvaneHandleGetOutputs>(handle, MORVANE_GET_VALUE, outputIndex, 1u,
                                                                        static_cast<void*>(value));
    if (res == 0) switch (type) {
      case MorvaneIOType_Float: result = makeNumerical<float>(value); break;
      case MorvaneIOType_Float2: result = makeNumerical<Math::Vector2<float>>(value); break;
      case MorvaneIOType_Float3: result = makeNumerical<Math::Vector3<float>>(value); break;
      case MorvaneIOType_Float4: result = makeNumerical<Math::Vector4<float>>(value); break;
      case MorvaneIOType_Integer: result = makeNumerical<int>(value); break;
      case MorvaneIOType_Integer2: result = makeNumerical<Math::Vector2<int>>(value); break;
      case MorvaneIOType_Integer3: result = makeNumerical<Math::Vector3<int>>(value); break;
      default: result = makeNumerical<Math::Vector4<int>>(value); break;
    }
  }
  // Reached with a null result too, after a failed fetch or for a type neither branch handles, so
  // the push still learns that this output is finished.
  pushio->callbackOutputComplete(outputIndex, result);
}

void morvaneAirDetailsEngineCallbackJobCompleted(MorvaneHandle*, void* userData) {
  // A job without user data is ignored here, whereas an output callback requires its push.
  if (userData != nullptr) static_cast<RenderPushIO*>(userData)->callbackJobComplete();
}

void morvaneAirDetailsEngineCallbackInputImageLock(MorvaneHandle*, uint32_t, MorvaneTextureInput** textureInput) {
  // The token is found from the texture's address, so the engine must pass back the very texture
  // it was given, not a copy. Null is skipped here and in the unlock callback alike, which keeps
  // the two paired.
  if (textureInput != nullptr && *textureInput != nullptr)
    InputImageToken::fromTexture(reinterpret_cast<const MorvaneAir::MorvaneTexture*>(*textureInput))->lock();
}

void morvaneAirDetailsEngineCallbackInputImageUnlock(MorvaneHandle*, uint32_t, MorvaneTextureInput* textureInput) {
  if (textureInput != nullptr)
    InputImageToken::fromTexture(reinterpret_cast<const MorvaneAir::MorvaneTexture*>(textureInput))->unlock();
}

void morvaneAirDetailsEngineCallbackCacheEvict(MorvaneHandle* handle, uint32_t flags, uint32_t uid, void* buffer,
                                               size_t size) {
  GlobalCallbacks* callbacks = GlobalCallbacks::currentInstance();
  MORVANE_ASSERT(callbacks!=nullptr);
  // The handle carries its Engine as user data; the engine whose call runs reads it.
  const Engine* owner = Engine::callingEngine();
  MORVANE_ASSERT(owner!=nullptr);
  void* handleUserData = nullptr;
  // If the handle has no user data yet, or the query fails, the calling engine stays the owner.
  // link() sets the user data just after creating the handle, so there is a short time without it.
  if (owner->call<DynLoad::Func_morvaneHandleGetUserData>(handle, &handleUserData) == 0 && handleUserData != nullptr)
    owner = static_cast<const Engine*>(handleUserData);
  // The owner's uid fills the upper half, so equal uids from two engines give different keys:
  // instance 0x80000001 with uid 7 becomes 0x8000000100000007.
  const std::uint64_t key = (static_cast<std::uint64_t>(owner->getInstanceUid()) << 32) | uid;
  // Bits 1 and 2 exclude each other, with bit 1 winning, while bit 4 is tested separately. Flags 5
  // therefore makes two calls, Flag1 and then Flag4, and flags 3 makes just the Flag1 call.
  if (flags & 1u)
    callbacks->onCacheEvictFlag1(key, buffer, size);
  else if (flags & 2u)
    callbacks->onCacheEvictFlag2(key, buffer, size);
  if (flags & 4u) callbacks->onCacheEvictFlag4(key);
}

void* morvaneAirDetailsEngineCallbackAllocate(size_t size, size_t alignment) {
  return GlobalCallbacks::currentInstance()->memoryAlloc(size, alignment);
}

void morvaneAirDetailsEngineCallbackFree(void* pointer) { GlobalCallbacks::currentInstance()->memoryRelease(pointer); }

void morvaneAirDetailsLinkerCallbackUIDCollision(MorvaneLinkerHandle* linkerHandle, MorvaneLinkerUIDCollisionType type,
                                                 unsigned int previousUid, unsigned int newUid) {
  // The linker handle's user data is the Engine that createLinker() stored, which leads this plain
  // C callback back to the object.
  void* engine = nullptr;
  const int res = morvaneLinkerHandleGetUserData(linkerHandle, &engine);
  MORVANE_ASSERT(res==0);
  static_cast<Engine*>(engine)->callbackLinkerUIDCollision(type, previousUid, newUid);
}

// ---- Calls ------------------------------------------------------------------------------------------

EngineCalls::Scope::Scope(const Engine* engine) : mPrevious(tCallingEngine) { tCallingEngine = engine; }

// Puts back the previous engine rather than null, so calls can nest: if a callback during A's call
// enters B, the marker is A again once B's scope ends.
EngineCalls::Scope::~Scope() { tCallingEngine = mPrevious; }

const Engine* Engine::callingEngine() { return tCallingEngine; }

// ---- Context ----------------------------------------------------------------------------------------

Engine::Context::Context(Engine& engine, RenderCallbacks* callbacks) : mEngine(engine) {
  // Stays zeroed when there are no callbacks to fill it in.
  ContextData data{};
  if (callbacks != nullptr) callbacks->fillContextData(engine.getVersion().engineIdentifier, data);
  MorvaneContextData engineData;
  static_assert(sizeof(engineData) == sizeof(data), "context data");
  // The framework's record and the engine's are separate types of equal size, so the bytes are
  // copied across instead of casting.
  std::memcpy(&engineData, &data, sizeof(data));
  // An engine may be unable to make a context on this machine (a GPU engine without a driver): that is
  // outside input, and the binding then has no context, links nothing and computes nothing.
  const int res = engine.call<DynLoad::Func_morvaneContextInitImpl>(&mContext, &engineData, DynLoad::RequiredApiVersion,
                                                                    engine.getVersion().platformApiEnum);
  if (res != 0 || mContext == nullptr) {
    // A failed init may still have written a pointer; clearing it keeps the destructor from
    // releasing a context that was not made.
    mContext = nullptr;
    return;
  }

  // Callbacks of different signatures pass through one generic function pointer type, so nothing
  // checks that a function matches its callback type. A wrong pair would compile and fail when the
  // engine calls it.
  auto setCallback = [this](UInt type, auto function) {
    const int result = mEngine.call<DynLoad::Func_morvaneContextSetCallback>(
        mContext, type, reinterpret_cast<void (*)(void)>(function));
    MORVANE_ASSERT(result==0);
  };
  setCallback(MorvaneCallback_OutputCompleted, &morvaneAirDetailsEngineCallbackOutputCompleted);
  setCallback(MorvaneCallback_JobCompleted, &morvaneAirDetailsEngineCallbackJobCompleted);
  setCallback(MorvaneCallback_InputImageLock, &morvaneAirDetailsEngineCallbackInputImageLock);
  setCallback(MorvaneCallback_InputImageUnlock, &morvaneAirDetailsEngineCallbackInputImageUnlock);
  GlobalCallbacks* globalCallbacks = GlobalCallbacks::currentInstance();
  MORVANE_ASSERT(globalCallbacks != nullptr);
  // Asked once, while the context is being made; the eviction callback is not registered
  // otherwise.
  if (globalCallbacks->isCacheEvictEnabled())
    setCallback(MorvaneCallback_CacheEvict, &morvaneAirDetailsEngineCallbackCacheEvict);
  setCallback(MorvaneCallback_Allocate, &morvaneAirDetailsEngineCallbackAllocate);
  setCallback(MorvaneCallback_Free, &morvaneAirDetailsEngineCallbackFree);
}

Engine::Context::~Context() {
  if (mContext == nullptr) return;
  const int res = mEngine.call<DynLoad::Func_morvaneContextRelease>(mContext);
  MORVANE_ASSERT(res==0);
}

// ---- Engine -----------------------------------------------------------------------------------------

Engine::Engine(const RenderOptions& options, void* library)
    : mInstanceUid((engineCounter.fetch_add(1) + 1) | 0x80000000u), mMaxNodeSize(options.mMaxNodeSize) {
  fillResources(options);
  // Without a library the function slots stay null, and link() then returns false until
  // switchLibrary() binds one.
  if (library != nullptr) switchLibrary(library);
}

// releaseEngine() must have run first, as the asserts require. The linker is separate from handle
// and context, so it is released here.
Engine::~Engine() {
  MORVANE_ASSERT(mHandle==nullptr);
  MORVANE_ASSERT(mContextInstance.get()==nullptr);
  releaseLinker();
}

void Engine::fillResources(const RenderOptions& options) {
  std::memset(&mResources, 0, sizeof(mResources));
  const std::uint64_t cores = std::max<std::uint64_t>(options.mCpuCount, 1);
  // A flag of 0 leaves a core enabled. With 4 CPUs, entries 0 to 3 are 0 and 4 to 31 are 1; a
  // count of 0 is treated as 1, and counts above 32 enable the whole table.
  for (std::uint64_t i = 0; i < 32; ++i) mResources.coreDisabled[i] = i < cores ? 0 : 1;
  mResources.memoryBudget = options.mMemoryBudget | 0x4000u;
  mResources.memoryBudgetCopy = options.mMemoryBudget | 0x4000u;
}

// Needs a bound library, since the linker context is made for the engine identifier in its version
// record.
void Engine::createLinker() {
  int res = morvaneLinkerContextInit(&mLinkerContext, MORVANE_LINKER_API_VERSION, getVersion().engineIdentifier);
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextSetOption(mLinkerContext, 3, 0);
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextSetCallback(mLinkerContext, MorvaneLinkerCallback_UIDCollision,
                                        reinterpret_cast<MorvaneLinkerCallback>(&morvaneAirDetailsLinkerCallbackUIDCollision));
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerHandleInit(&mLinkerHandle, mLinkerContext);
  MORVANE_ASSERT(res==0);
  // The collision callback reads this pointer back, so it has to be set before a graph is pushed.
  res = morvaneLinkerHandleSetUserData(mLinkerHandle, this);
  MORVANE_ASSERT(res==0);
}

// Releases the handle before the context it was created from. The null checks let it run when no
// linker exists, or twice in a row.
void Engine::releaseLinker() {
  if (mLinkerHandle != nullptr) {
    const int res = morvaneLinkerHandleRelease(mLinkerHandle);
    MORVANE_ASSERT(res==0);
    mLinkerHandle = nullptr;
  }
  if (mLinkerContext != nullptr) {
    const int res = morvaneLinkerContextRelease(mLinkerContext);
    MORVANE_ASSERT(res==0);
    mLinkerContext = nullptr;
  }
}

// Handle, context and queued textures belong to the library that made them and must be released
// through its functions, so none may remain when the table changes.
bool Engine::switchLibrary(void* library) {
  MORVANE_ASSERT(mHandle==nullptr);
  MORVANE_ASSERT(mContextInstance.get()==nullptr);
  MORVANE_ASSERT(mToReleaseTextures.empty());
  releaseLinker();
  // The mapping came from the linker just released; the next link would otherwise hand it to the
  // new linker as the previous mapping.
  mCacheMapping = nullptr;
  mMvnbinDatas[0].clear();
  mMvnbinDatas[1].clear();
  const bool bound = mDynLoad.bind(library);
  // A failed binding leaves the previous table in place; the linker follows whatever is bound.
  if (mDynLoad[DynLoad::Func_morvaneHandleInit] != nullptr) createLinker();
  return bound;
}

bool Engine::setOptions(const RenderOptions& options) {
  // Keeps link() from swapping the handle between the calls below. Without a handle the options
  // are just stored for the next link, and the state stays 0, so the result is true.
  std::lock_guard<std::mutex> lock(mHandleMutex);
  fillResources(options);
  UInt state = 0;
  if (mHandle != nullptr) {
    int res = call<DynLoad::Func_morvaneHandleSwitchHard>(mHandle, MORVANE_SWITCH_RESOURCES, &mResources,
                                                          static_cast<const void*>(nullptr), 0u);
    MORVANE_ASSERT(res==0);
    res = call<DynLoad::Func_morvaneHandleGetState>(mHandle, 0u, &state);
    MORVANE_ASSERT(res==0);
  }
  if (options.mMaxNodeSize != mMaxNodeSize) {
    mMaxNodeSize = options.mMaxNodeSize;
    if (mHandle != nullptr) {
      const auto n = static_cast<UInt>(mMaxNodeSize);
      const int res = call<DynLoad::Func_morvaneHandleSetMaxNodeSize>(mHandle, n, n);
      MORVANE_ASSERT(res == 0);
    }
  }
  return (state & 8u) == 0;
}

// Registers one output with the linker in the cheapest form that fits: selected as it is, selected
// with another format, or replaced by a newly created output when the override changes size, flip
// or channels.
void Engine::linkOutput(LinkContext& context, UInt index) {
  GraphBinary::Output& output = context.mBinary->outputs[index];
  output.enqueuedLink = false;
  int res = 0;
  if (!output.overridden) {
    res = morvaneLinkerHandleSelectOutputs(mLinkerHandle, 1, output.uidCurrent);
    MORVANE_ASSERT(res==0);
    // An output that is not overridden needs a format call just when its description was changed.
    if (output.descOptionsChanged) {
      res = morvaneLinkerHandleSetOutputFormat(mLinkerHandle, output.uidCurrent, output.descFormat,
                                               output.descMipmapCount);
      MORVANE_ASSERT(res==0);
    }
    return;
  }
  const OutputFormat& format = output.format;
  // Keep in an override means the description's value. An override that sets only the mipmap count
  // to 1 thus still passes the described pixel format.
  const UInt pixelFormat = format.pixelFormat == OutputFormat::Keep ? output.descFormat : format.pixelFormat;
  const UInt mipmaps = format.mipmapCount == OutputFormat::Keep ? output.descMipmapCount : format.mipmapCount;
  bool channelsIdentity = true;
  for (UInt i = 0; i < 4; ++i) channelsIdentity = channelsIdentity && isIdentitySource(format.channelSources[i], i);
  // Pixel format and mipmaps can be set on the existing output, so an override limited to them
  // needs no new output.
  if (format.flipMode == 0 && format.widthOverride == OutputFormat::Keep && format.heightOverride == OutputFormat::Keep &&
      channelsIdentity) {
    res = morvaneLinkerHandleSelectOutputs(mLinkerHandle, 1, output.uidCurrent);
    MORVANE_ASSERT(res==0);
    res = morvaneLinkerHandleSetOutputFormat(mLinkerHandle, output.uidCurrent, pixelFormat, mipmaps);
    MORVANE_ASSERT(res==0);
    return;
  }
  MorvaneLinkerOutputCreateRecord record{};
  record.pixelFormat = pixelFormat;
  record.mipmapCount = mipmaps;
  record.flipMode = format.flipMode;
  record.width = format.widthOverride;
  record.height = format.heightOverride;
  // The source uid is recorded before the create call, which receives the address of uidCurrent
  // and can replace it.
  record.outputUid = output.uidCurrent;
  if (!channelsIdentity) {
    record.channelsRemapped = 1;
    for (UInt i = 0; i < 4; ++i) {
      const ChannelSource& source = format.channelSources[i];
      UInt sourceUid = source.outputUid;
      // Keep stands for this output itself and 0 passes through unchanged. Other uids are those of
      // the graph as authored, so they go through the context's translation to match what was
      // pushed to the linker.
      if (sourceUid == OutputFormat::Keep)
        sourceUid = output.uidCurrent;
      else if (sourceUid != 0)
        sourceUid = context.translate(true, sourceUid).first;
      record.channels[i] = MorvaneLinkerChannelSource{sourceUid, source.sourceChannel, source.rangeLow, source.rangeHigh};
      // One channel with a range other than 0 to 1 is enough to set the flag for the record.
      if (source.rangeLow != 0.0f || source.rangeHigh != 1.0f) record.levelsChanged = 1;
    }
  }
  res = morvaneLinkerHandleCreateOutputEx(mLinkerHandle, &output.uidCurrent, &record);
  MORVANE_ASSERT(res==0);
}

// Builds the binary and handle for a set of graphs and returns true once the handle is in place
// and indices are filled. It returns false if no library is bound or no context could be made.
bool Engine::link(RenderCallbacks* callbacks, LinkGraphs& graphs) {
  // An engine that could never be bound computes nothing: its jobs complete without results.
  if (mDynLoad[DynLoad::Func_morvaneHandleInit] == nullptr) return false;
  int res = morvaneLinkerHandleSelectOutputs(mLinkerHandle, 2, 0);
  MORVANE_ASSERT(res==0);
  for (GraphState* state : graphs) {
    GraphBinary& binary = state->getBinary();
    LinkContext context(mLinkerHandle, &binary, state->mUid);
    binary.reset();
    // Collisions found during the push reach the context through this pointer. The context lives
    // for one loop pass, so the pointer is cleared right after the push.
    mCurrentLinkContext = &context;
    state->mLinkData->push(context);
    mCurrentLinkContext = nullptr;
    // Comes after the push, when the collisions it reported have been applied to the context and
    // uids can be translated.
    for (UInt i = 0; i < binary.outputs.size(); ++i) linkOutput(context, i);
  }

  MORVANE_ASSERT(mMvnbinDatas[0].empty() || mMvnbinDatas[1].empty());
  // The old handle still uses its binary while the new one is built, so two buffers alternate: the
  // first link fills 0, the second fills 1 and then empties 0, the third fills 0 again.
  const std::size_t target = mMvnbinDatas[0].empty() ? 0 : 1;
  const void* data = nullptr;
  std::size_t size = 0;
  res = morvaneLinkerHandleLink(mLinkerHandle, &data, &size);
  MORVANE_ASSERT(res==0);
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Copied so that the handle's binary does not depend on memory held by the linker.
  mMvnbinDatas[target].assign(bytes, bytes + size);
  res = morvaneLinkerHandleGetCacheMapping(mLinkerHandle, &mCacheMapping, 0, mCacheMapping);
  MORVANE_ASSERT(res==0);

  // Must precede the handle, which is created inside the context. A context from an earlier link
  // is kept, and then the callbacks passed now are not used.
  createContext(callbacks);
  if (getContext() == nullptr) return false;
  MorvaneResources resources;
  {
    std::lock_guard<std::mutex> lock(mHandleMutex);
    // A snapshot lets the handle be created outside the lock, so setOptions() and stop() need not
    // wait for it.
    resources = mResources;
  }
  MorvaneHandle* newHandle = nullptr;
  res = call<DynLoad::Func_morvaneHandleInit>(&newHandle, mContextInstance->get(),
                                              static_cast<const void*>(mMvnbinDatas[target].data()),
                                              mMvnbinDatas[target].size(), static_cast<const MorvaneResources*>(&resources));
  MORVANE_ASSERT(res==0);
  res = call<DynLoad::Func_morvaneHandleSetUserData>(newHandle, static_cast<void*>(this));
  MORVANE_ASSERT(res==0);
  {
    std::lock_guard<std::mutex> lock(mHandleMutex);
    // Options changed while the handle was made are applied before anyone else sees it.
    const auto n = static_cast<UInt>(mMaxNodeSize);
    res = call<DynLoad::Func_morvaneHandleSetMaxNodeSize>(newHandle, n, n);
    MORVANE_ASSERT(res==0);
    // Differs if setOptions() ran after the snapshot, for example with another memory budget; the
    // new handle then gets the current values.
    if (std::memcmp(&resources, &mResources, sizeof(resources)) != 0) {
      res = call<DynLoad::Func_morvaneHandleSwitchHard>(newHandle, MORVANE_SWITCH_RESOURCES, &mResources,
                                                        static_cast<const void*>(nullptr), 0u);
      MORVANE_ASSERT(res==0);
    }
    // The cache transfer needs both handles alive, so the old one is released after it. The lock
    // lasts until mHandle points to the new handle, which keeps stop() from using the released
    // one.
    if (mHandle != nullptr) {
      res = call<DynLoad::Func_morvaneHandleTransferCache>(newHandle, mHandle, static_cast<const void*>(mCacheMapping));
      MORVANE_ASSERT(res==0);
      res = call<DynLoad::Func_morvaneHandleRelease>(mHandle);
      MORVANE_ASSERT(res==0);
    }
    // The previous binary is of no use once the new handle took over (or when no handle remained).
    mMvnbinDatas[1 - target].clear();
    mHandle = newHandle;
  }
  fillIndices(graphs);
  return true;
}

// Finds where each graph input and output sits in the new handle. The handle's uids go into sorted
// (uid, index) tables, which are then searched for the graphs' current uids.
void Engine::fillIndices(LinkGraphs& graphs) {
  using UidIndex = std::pair<UInt, UInt>;
  MorvaneHandleDesc desc{};
  int res = call<DynLoad::Func_morvaneHandleGetDesc>(mHandle, &desc);
  MORVANE_ASSERT(res==0);
  vector<UidIndex> trinputs, troutputs;
  trinputs.reserve(desc.inputCount);
  for (UInt i = 0; i < desc.inputCount; ++i) {
    MorvaneInputDesc input{};
    res = call<DynLoad::Func_morvaneHandleGetInputDesc>(mHandle, i, &input);
    MORVANE_ASSERT(res==0);
    trinputs.emplace_back(input.uid, i);
  }
  troutputs.reserve(desc.outputCount);
  for (UInt i = 0; i < desc.outputCount; ++i) {
    MorvaneOutputDesc output{};
    res = call<DynLoad::Func_morvaneHandleGetOutputDesc>(mHandle, i, &output);
    MORVANE_ASSERT(res==0);
    troutputs.emplace_back(output.uid, i);
  }
  std::sort(trinputs.begin(), trinputs.end());
  std::sort(troutputs.begin(), troutputs.end());

  vector<std::pair<UInt, GraphBinary::Input*>> inputEntries;
  vector<std::pair<UInt, GraphBinary::Output*>> outputEntries;
  for (GraphState* state : graphs) {
    GraphBinary& binary = state->getBinary();
    // These entries point into the graphs' own vectors, which must not be resized before the
    // indices are written below.
    for (GraphBinary::Input& input : binary.inputs) inputEntries.emplace_back(input.uidCurrent, &input);
    for (GraphBinary::Output& output : binary.outputs) outputEntries.emplace_back(output.uidCurrent, &output);
    binary.linked = true;
  }
  // Compares uids alone, since the order of the pointers means nothing.
  auto byUid = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(inputEntries.begin(), inputEntries.end(), byUid);
  std::sort(outputEntries.begin(), outputEntries.end(), byUid);

  // Returns the first entry not below the uid, so callers must still compare. In a table of (5,1)
  // and (9,0), uid 9 gives index 0, while uid 7 also lands on 9 and counts as missing.
  auto lowerBound = [](const vector<UidIndex>& table, UInt uid) {
    return std::lower_bound(table.begin(), table.end(), uid, [](const UidIndex& e, UInt key) { return e.first < key; });
  };
  for (const auto& epair : inputEntries) {
    auto trite = lowerBound(trinputs, epair.first);
    // A graph input absent from the handle is a broken invariant.
    MORVANE_ASSERT(trite!=trinputs.end() && trite->first==epair.first);
    epair.second->index = trite->second;
  }
  for (const auto& epair : outputEntries) {
    auto trite = lowerBound(troutputs, epair.first);
    // An output may be absent from the handle; it then keeps the index it had.
    if (trite != troutputs.end() && trite->first == epair.first) epair.second->index = trite->second;
  }
}

void Engine::createContext(RenderCallbacks* callbacks) {
  if (!mContextInstance) mContextInstance = makeUnique<Context>(*this, callbacks);
}

void Engine::flush() {
  MORVANE_ASSERT(mHandle!=nullptr);
  const int res = call<DynLoad::Func_morvaneHandleFlush>(mHandle);
  MORVANE_ASSERT(res==0);
}

void Engine::stop() {
  std::lock_guard<std::mutex> lock(mHandleMutex);
  // Does nothing without a handle. The stop is asynchronous, so work may still be running on
  // return.
  if (mHandle != nullptr) call<DynLoad::Func_morvaneHandleStop>(mHandle, MORVANE_STOP_ASYNC);
}

void Engine::restoreRenderStates() {
  if (getContext() == nullptr) return;
  const int res = call<DynLoad::Func_morvaneContextRestoreStates>(mContextInstance->get());
  MORVANE_ASSERT(res==0);
}

// Goes from dependent to owner: the handle first, then the queued textures, which need the context
// to be freed, and the context last. The handle lock ends before the texture queue's lock is
// taken, so the two are not held together.
void Engine::releaseEngine() {
  {
    std::lock_guard<std::mutex> lock(mHandleMutex);
    if (mHandle != nullptr) {
      const int res = call<DynLoad::Func_morvaneHandleRelease>(mHandle);
      MORVANE_ASSERT(res==0);
      mHandle = nullptr;
    }
  }
  releaseTextures();
  mContextInstance.reset();
}

// Just queues the texture; the engine call waits for releaseTextures(). The context has to outlive
// the queue, because the textures are released through it.
void Engine::enqueueRelease(const TextureAgnostic& texture) {
  MORVANE_ASSERT(mContextInstance.get()!=nullptr);
  MORVANE_ASSERT(getVersion().platformApiEnum==texture.platform);
  std::lock_guard<std::mutex> lock(mReleaseMutex);
  mToReleaseTextures.push_back(texture);
  mHasTexturesToRelease.store(true);
}

void Engine::releaseTextures() {
  // The flag spares the lock when nothing is queued. A texture added just after this test waits
  // for the next call.
  if (!mContextInstance || !mHasTexturesToRelease.load()) return;
  std::lock_guard<std::mutex> lock(mReleaseMutex);
  for (const TextureAgnostic& texture : mToReleaseTextures) {
    const int res = call<DynLoad::Func_morvaneContextTextureRelease>(mContextInstance->get(),
                                                                    reinterpret_cast<const ::TextureAgnostic*>(&texture));
    MORVANE_ASSERT(res==0);
  }
  mToReleaseTextures.clear();
  // Cleared under the lock that enqueueRelease() holds while setting it, so a texture queued
  // meanwhile cannot lose its flag.
  mHasTexturesToRelease.store(false);
}

std::size_t Engine::pendingReleaseCount() const {
  std::lock_guard<std::mutex> lock(mReleaseMutex);
  return mToReleaseTextures.size();
}

void Engine::callbackLinkerUIDCollision(MorvaneLinkerUIDCollisionType type, UInt previousUid, UInt newUid) {
  // Collisions are expected while link() pushes a graph, the one time the context is set.
  MORVANE_ASSERT(mCurrentLinkContext!=nullptr);
  mCurrentLinkContext->applyCollision(type, previousUid, newUid);
}

}  // namespace Details
}  // namespace MorvaneAir
