// A scriptable engine for the renderer tests: the 27 engine functions over a decoded binary, with jobs
// run in order inside Start, statistics, and parking before output jobs for deterministic schedules.
#include "fakeengine.h"

#include "morvane_engine.h"
#include "mvn/asm/binary.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// C linkage keeps the names unmangled so that they can be looked up by name, and default
// visibility exports them even from a library built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// Callbacks are kept under one generic function type, keyed by callback type; callbackOf casts
// them back before a call.
struct MorvaneContext_ {
  std::map<uint32_t, void (*)(void)> callbacks;
};

namespace {

// One record serves both kinds of job. Output jobs use outputs, input jobs use index, type, value
// and image; userData belongs to both, and when it is null no completion callback is made.
struct Job {
  bool isOutput;
  uint32_t index;  // input index
  uint32_t type;
  // Copied when the job is pushed, so the caller's buffer may change before Start runs.
  unsigned char value[16];
  // Borrowed, not copied: the record must stay valid until Start has processed the job.
  const MorvaneTextureInput* image;
  std::vector<uint32_t> outputs;
  void* userData;
};

// Result of one output. ready stays set after a fetch, while the pixels pointer turns null once
// the texture has been handed over.
struct Computed {
  bool ready = false;
  TextureAgnostic texture{};
  unsigned char value[16] = {};
};

}  // namespace

// inputs and outputs run parallel to the tables of binary, so an index checked against one is
// valid in the other.
struct MorvaneHandle_ {
  MorvaneContext_* context;
  mvn::asm_::Binary binary;
  std::vector<std::array<unsigned char, 16>> inputs;
  std::vector<Computed> outputs;
  std::deque<Job> jobs;
  void* userData = nullptr;
};

namespace {

// Shared by all handles in the process. The condition variable carries news both ways: Start
// announces that it has parked, and the control functions announce steps, stops and parking
// changes.
struct State {
  std::mutex mutex;
  std::condition_variable parkedChanged;
  std::set<MorvaneContext_*> contexts;
  std::set<MorvaneHandle_*> handles;
  // Last handle created. Releasing it leaves null here rather than falling back to an older
  // handle.
  MorvaneHandle_* newest = nullptr;
  FakeEngineStatistics statistics{};
  bool parking = false;
  bool parked = false;
  // Steps granted but not yet used; each lets one output job through.
  int steps = 0;
  uint32_t apiVersion = MORVANE_API_VERSION;
  uint32_t stateBits = 0;
  uint32_t failingOutputUid = 0;
};

State& state() {
  static State instance;
  return instance;
}

// Atomic so that Start can poll it without the mutex. There is one flag for the process, not one
// per handle, and a stop raised while nothing runs stays pending until a Start with queued jobs
// consumes it or a reset clears it.
std::atomic<bool> stopRequested{false};

// Returns null for a callback that was not set. F must be the type the function really has, since
// the cast checks nothing.
template <typename F> F callbackOf(MorvaneContext_* context, uint32_t type) {
  auto ite = context->callbacks.find(type);
  return ite == context->callbacks.end() ? nullptr : reinterpret_cast<F>(ite->second);
}

// Takes the mutex itself, and the mutex is not recursive, so callers must do this check before
// locking. The pointer is only looked up, not dereferenced, so a released handle is simply not
// found.
bool validHandle(MorvaneHandle_* handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return handle != nullptr && state().handles.count(handle) != 0;
}

// Bytes of a numerical value: 4 per component.
size_t valueBytes(uint32_t type) {
  // Types 0 to 3 have one to four components and types 8 to 10 have two to four: type 2 gives 4 *
  // 3 = 12 bytes, type 9 gives 4 * (9 - 6) = 12. The remaining types give 0, so nothing is copied
  // for them.
  if (type <= 3) return 4 * (type + 1);
  if (type == 4) return 4;
  if (type >= 8 && type <= 10) return 4 * (type - 6);
  return 0;
}

// Parks before an output job while parking is on; false when a stop arrived meanwhile.
bool waitForStep() {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!s.parking) return !stopRequested.load();
  // Set and announced under the lock, so a test blocked in fakeEngineWaitParked sees it as soon as
  // the wait below releases the mutex.
  s.parked = true;
  s.parkedChanged.notify_all();
  // The wait gives up the mutex, which lets the control functions and Stop get in. A granted step,
  // a stop, or parking being turned off ends it.
  s.parkedChanged.wait(lock, [&s] { return s.steps > 0 || stopRequested.load() || !s.parking; });
  s.parked = false;
  s.parkedChanged.notify_all();
  // A stop wins over a granted step, and the step is not used up. The flag stays set here; Start
  // clears it.
  if (stopRequested.load()) return false;
  // The count can be zero here when parking was turned off during the wait.
  if (s.steps > 0) --s.steps;
  return true;
}

// Value of an output: the sum of the first components of the float inputs of the output's graph.
void computeValue(MorvaneHandle_* handle, const mvn::asm_::BinaryOutput& output, unsigned char* value) {
  float sum = 0.0f;
  for (size_t i = 0; i < handle->binary.inputs.size(); ++i) {
    const auto& input = handle->binary.inputs[i];
    // A linked binary holds the inputs of several graphs, so those of other graphs are skipped, as
    // are inputs that are not floats.
    if (input.graphUid != output.graphUid || static_cast<uint32_t>(input.type) > 3) continue;
    float component;
    std::memcpy(&component, handle->inputs[i].data(), 4);
    sum += component;
  }
  // Clears all 16 bytes, since only the first four are written below.
  std::memset(value, 0, 16);
  if (static_cast<uint32_t>(output.type) <= 3) {
    std::memcpy(value, &sum, 4);
  } else {
    // Truncates toward zero: inputs 0.25 and 1.5 give 1.75 for a float output and 1 for an integer
    // one.
    const int asInt = static_cast<int>(sum);
    std::memcpy(value, &asInt, 4);
  }
}

}  // namespace

FAKE_EXPORT int morvaneGetCurrentVersionImpl(MorvaneVersion* version, uint32_t) {
  if (version == nullptr) return MorvaneResult_InvalidArgument;
  std::memset(version, 0, sizeof(*version));
  version->engineIdentifier = 0x46414B45u;
  version->major = 1;
  version->platformApiEnum = MORVANE_PLATFORM_MEMORY;
  // Read from the shared state, so a test can make the same library report another version before
  // binding again.
  version->apiVersion = state().apiVersion;
  return 0;
}

FAKE_EXPORT int morvaneContextInitImpl(MorvaneContext** context, const MorvaneContextData*, uint32_t, uint32_t) {
  if (context == nullptr) return MorvaneResult_InvalidArgument;
  auto* created = new MorvaneContext_();
  std::lock_guard<std::mutex> lock(state().mutex);
  state().contexts.insert(created);
  ++state().statistics.contextsAlive;
  *context = created;
  return 0;
}

FAKE_EXPORT int morvaneContextRelease(MorvaneContext* context) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Erasing first tells a live context from an unknown or already released one, so a second
  // release returns an error instead of deleting twice.
  if (state().contexts.erase(context) == 0) return MorvaneResult_InvalidObject;
  --state().statistics.contextsAlive;
  delete context;
  return 0;
}

FAKE_EXPORT int morvaneContextSetCallback(MorvaneContext* context, uint32_t type, void (*fn)(void)) {
  if (context == nullptr) return MorvaneResult_InvalidObject;
  context->callbacks[type] = fn;
  return 0;
}

FAKE_EXPORT int morvaneContextMemoryFree(MorvaneContext*) { return 0; }

FAKE_EXPORT int morvaneContextTextureRelease(MorvaneContext* context, const TextureAgnostic* texture) {
  if (context == nullptr || texture == nullptr) return MorvaneResult_InvalidArgument;
  if (texture->data.memory.pixels != nullptr) {
    // The pixels came from the context's allocate callback, so they must go back through its free
    // callback. It is called before the mutex is taken.
    callbackOf<MorvaneFreeCallback>(context, MorvaneCallback_Free)(texture->data.memory.pixels);
    std::lock_guard<std::mutex> lock(state().mutex);
    --state().statistics.texturesAlive;
  }
  // The lock above ended with its block; holding both at once would deadlock. This counter also
  // rises for textures without pixels, whereas texturesAlive does not change for them.
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().statistics.texturesReleased;
  return 0;
}

FAKE_EXPORT int morvaneContextRestoreStates(MorvaneContext*) { return 0; }

FAKE_EXPORT int morvaneHandleInit(MorvaneHandle** handle, MorvaneContext* context, const void* binary, size_t size,
                                  const MorvaneResources*) {
  auto created = std::make_unique<MorvaneHandle_>();
  std::string error;
  // On failure the unique_ptr discards the half-built handle, and nothing has been registered or
  // counted.
  if (handle == nullptr || context == nullptr || !mvn::asm_::decodeBinary(binary, size, created->binary, error))
    return MorvaneResult_BadBinary;
  created->context = context;
  created->inputs.resize(created->binary.inputs.size());
  for (size_t i = 0; i < created->binary.inputs.size(); ++i) {
    const mvn::asm_::Value& value = created->binary.inputs[i].defaultValue;
    const uint32_t type = static_cast<uint32_t>(value.type);
    // Inputs start from the binary's defaults, so a graph computes meaningful values before
    // anything is pushed. Types without numerical values stay zero.
    created->inputs[i].fill(0);
    if (type <= 3) std::memcpy(created->inputs[i].data(), value.f.data(), 16);
    else if (type == 4 || (type >= 8 && type <= 10)) std::memcpy(created->inputs[i].data(), value.i.data(), 16);
  }
  created->outputs.resize(created->binary.outputs.size());
  std::lock_guard<std::mutex> lock(state().mutex);
  *handle = created.release();
  // From here on validHandle accepts the pointer.
  state().handles.insert(*handle);
  state().newest = *handle;
  ++state().statistics.handlesCreated;
  ++state().statistics.handlesAlive;
  return 0;
}

FAKE_EXPORT int morvaneHandleRelease(MorvaneHandle* handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  if (state().handles.erase(handle) == 0) return MorvaneResult_InvalidObject;
  if (state().newest == handle) state().newest = nullptr;
  --state().statistics.handlesAlive;
  delete handle;
  return 0;
}

FAKE_EXPORT int morvaneHandlePushOutputs(MorvaneHandle* handle, uint32_t flags, const uint32_t* indices, uint32_t count,
                                         void* userData) {
  if (!validHandle(handle) || indices == nullptr) return MorvaneResult_InvalidArgument;
  // The whole list is checked before anything is queued, so one bad index leaves the queue
  // unchanged. Hints pass through the same check.
  for (uint32_t i = 0; i < count; ++i)
    if (indices[i] >= handle->outputs.size()) return MorvaneResult_OutOfRange;
  // Hints for outputs are accepted but neither queued nor counted.
  if (flags == MORVANE_PUSH_HINT) return 0;
  if (flags != 0) return MorvaneResult_InvalidArgument;
  Job job{};
  job.isOutput = true;
  job.outputs.assign(indices, indices + count);
  job.userData = userData;
  handle->jobs.push_back(job);
  return 0;
}

FAKE_EXPORT int morvaneHandleFlush(MorvaneHandle* handle) {
  if (!validHandle(handle)) return MorvaneResult_InvalidObject;
  std::lock_guard<std::mutex> lock(state().mutex);
  // Counts outputs rather than jobs: a dropped job with three outputs adds 3. A job at which Start
  // was stopped is still in the queue and counts too.
  for (const Job& job : handle->jobs)
    if (job.isOutput) state().statistics.outputsAbandoned += job.outputs.size();
  handle->jobs.clear();
  ++state().statistics.flushes;
  return 0;
}

// Runs the queue on the calling thread until it is empty or a stop arrives. The mutex is held only
// around counters and input writes, never during a callback, because callbacks may call engine
// functions that lock it.
FAKE_EXPORT int morvaneHandleStart(MorvaneHandle* handle, uint32_t flags) {
  if (!validHandle(handle) || flags != 0) return MorvaneResult_InvalidArgument;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().statistics.starts;
  }
  auto outputCompleted = callbackOf<MorvaneOutputCompletedCallback>(handle->context, MorvaneCallback_OutputCompleted);
  auto jobCompleted = callbackOf<MorvaneJobCompletedCallback>(handle->context, MorvaneCallback_JobCompleted);
  auto lockImage = callbackOf<MorvaneInputImageLockCallback>(handle->context, MorvaneCallback_InputImageLock);
  auto unlockImage = callbackOf<MorvaneInputImageUnlockCallback>(handle->context, MorvaneCallback_InputImageUnlock);
  auto allocate = callbackOf<MorvaneAllocateCallback>(handle->context, MorvaneCallback_Allocate);
  while (!handle->jobs.empty()) {
    // Reading and clearing in one step uses up the stop. The job stays at the front, so the next
    // Start resumes with it.
    if (stopRequested.exchange(false)) return 0;
    Job& job = handle->jobs.front();
    if (job.isOutput) {
      if (!waitForStep()) {
        // waitForStep leaves the flag set; without this the next Start would return at once.
        stopRequested.store(false);
        return 0;
      }
      for (uint32_t index : job.outputs) {
        const auto& output = handle->binary.outputs[index];
        Computed& computed = handle->outputs[index];
        computed = Computed{};
        computed.ready = true;
        // The value is filled in before the completion callback below, which may already fetch the
        // result.
        computeValue(handle, output, computed.value);
        if (output.type == mvn::asm_::IOType::Image) {
          computed.texture.platform = MORVANE_PLATFORM_MEMORY;
          MorvaneTexture& texture = computed.texture.data.memory;
          texture.width = texture.height = 2;
          texture.mipCount = 1;
          texture.channelOrder = 0xE4;
          // Four pixels of four bytes make 16 bytes, exactly the size of the value, so the first
          // four bytes of the image hold the sum as an integer.
          texture.pixels = allocate(16, 16);
          std::memcpy(texture.pixels, computed.value, 16);
          std::lock_guard<std::mutex> lock(state().mutex);
          ++state().statistics.texturesAlive;
        }
        // No lock is held here, so the callback can call morvaneHandleGetOutputs.
        if (job.userData != nullptr) outputCompleted(handle, index, job.userData);
        std::lock_guard<std::mutex> lock(state().mutex);
        ++state().statistics.outputsComputed;
      }
      std::lock_guard<std::mutex> lock(state().mutex);
      ++state().statistics.outputJobs;
    } else {
      if (job.image != nullptr) {
        // The lock callback receives the address of this pointer and may put another record in its
        // place; unlock then gets whichever record it left. The cast is needed because the
        // callback takes a non-const record.
        MorvaneTextureInput* record = const_cast<MorvaneTextureInput*>(job.image);
        if (lockImage) lockImage(handle, job.index, &record);
        if (unlockImage) unlockImage(handle, job.index, record);
      }
      std::lock_guard<std::mutex> lock(state().mutex);
      // An input takes its new value only here, in queue order, so output jobs pushed earlier
      // still compute with the old one. Image jobs carry a zero value.
      std::memcpy(handle->inputs[job.index].data(), job.value, 16);
      ++state().statistics.inputJobs;
    }
    // Copied out because pop_front destroys the job that the reference names. Popping first also
    // means the job is no longer queued when jobCompleted runs.
    void* userData = job.userData;
    handle->jobs.pop_front();
    if (userData != nullptr) jobCompleted(handle, userData);
  }
  return 0;
}

FAKE_EXPORT int morvaneHandleGetState(MorvaneHandle* handle, uint32_t, uint32_t* result) {
  if (!validHandle(handle) || result == nullptr) return MorvaneResult_InvalidArgument;
  std::lock_guard<std::mutex> lock(state().mutex);
  *result = state().stateBits;  // the job queue belongs to the render thread
  return 0;
}

FAKE_EXPORT int morvaneHandleSwitchHard(MorvaneHandle* handle, uint32_t, const MorvaneResources*, const void*, uint32_t) {
  return validHandle(handle) ? 0 : MorvaneResult_InvalidObject;
}

FAKE_EXPORT int morvaneHandleStop(MorvaneHandle*, uint32_t) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Set under the mutex, so a waiting Start cannot check its condition, miss the change and sleep
  // through the notification.
  stopRequested.store(true);
  ++state().statistics.stops;
  state().parkedChanged.notify_all();
  return 0;
}

FAKE_EXPORT int morvaneHandleGetOutputs(MorvaneHandle* handle, uint32_t flags, uint32_t index, uint32_t count, void* buffer) {
  if (!validHandle(handle) || buffer == nullptr || count != 1) return MorvaneResult_InvalidArgument;
  if (index >= handle->outputs.size()) return MorvaneResult_OutOfRange;
  Computed& computed = handle->outputs[index];
  if (!computed.ready) return MorvaneResult_NotReady;
  bool failing;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    // A uid of 0 turns the failure off, even for an output whose own uid is 0.
    failing = state().failingOutputUid != 0 && handle->binary.outputs[index].uid == state().failingOutputUid;
  }
  if (failing) {
    // As if the texture could not be allocated: nothing stays behind.
    if (void* pixels = computed.texture.data.memory.pixels) {
      callbackOf<MorvaneFreeCallback>(handle->context, MorvaneCallback_Free)(pixels);
      // Prevents a second free if the output is fetched again.
      computed.texture.data.memory.pixels = nullptr;
      std::lock_guard<std::mutex> lock(state().mutex);
      --state().statistics.texturesAlive;
    }
    return MorvaneResult_OutOfMemory;
  }
  if (flags == MORVANE_GET_VALUE) {
    // Reading a value consumes nothing, so it can be repeated, and it works for image outputs as
    // well.
    std::memcpy(buffer, computed.value, 16);
    return 0;
  }
  // The pixels are null for outputs that are not images and for textures already fetched, so a
  // second texture fetch fails until the output is computed again.
  if (flags != MORVANE_GET_TEXTURE || computed.texture.data.memory.pixels == nullptr) return MorvaneResult_InvalidArgument;
  std::memcpy(buffer, &computed.texture, sizeof(TextureAgnostic));
  // texturesAlive is left as it is: the texture still exists, and morvaneContextTextureRelease
  // counts it down later.
  computed.texture.data.memory.pixels = nullptr;  // ownership passes to the caller
  return 0;
}

FAKE_EXPORT int morvaneHandlePushSetInput(MorvaneHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type,
                                          const void* value, void* userData) {
  if (!validHandle(handle)) return MorvaneResult_InvalidObject;
  if (inputIndex >= handle->inputs.size()) return MorvaneResult_OutOfRange;
  if (static_cast<uint32_t>(handle->binary.inputs[inputIndex].type) != type) return MorvaneResult_InvalidArgument;
  if (flags == MORVANE_PUSH_HINT) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // An input hint is counted but not queued, so the input keeps its value.
    ++state().statistics.hintInputs;
    return 0;
  }
  if (flags != 0) return MorvaneResult_InvalidArgument;
  // Zero initialisation makes this an input job and leaves value at zero when the caller passes
  // null.
  Job job{};
  job.index = inputIndex;
  job.type = type;
  job.userData = userData;
  if (type == 5)
    job.image = static_cast<const MorvaneTextureInput*>(value);
  else if (type != 6 && value != nullptr)
    std::memcpy(job.value, value, valueBytes(type));
  handle->jobs.push_back(job);
  return 0;
}

FAKE_EXPORT int morvaneHandleGetDesc(MorvaneHandle* handle, MorvaneHandleDesc* desc) {
  if (!validHandle(handle) || desc == nullptr) return MorvaneResult_InvalidArgument;
  desc->outputCount = static_cast<uint32_t>(handle->binary.outputs.size());
  desc->inputCount = static_cast<uint32_t>(handle->binary.inputs.size());
  return 0;
}

FAKE_EXPORT int morvaneHandleGetOutputDesc(MorvaneHandle* handle, uint32_t index, MorvaneOutputDesc* desc) {
  if (!validHandle(handle) || desc == nullptr) return MorvaneResult_InvalidArgument;
  if (index >= handle->binary.outputs.size()) return MorvaneResult_OutOfRange;
  // Fields not filled in below read as zero.
  std::memset(desc, 0, sizeof(*desc));
  desc->uid = handle->binary.outputs[index].uid;
  desc->type = static_cast<uint32_t>(handle->binary.outputs[index].type);
  desc->graphUid = handle->binary.outputs[index].graphUid;
  return 0;
}

FAKE_EXPORT int morvaneHandleGetInputDesc(MorvaneHandle* handle, uint32_t index, MorvaneInputDesc* desc) {
  if (!validHandle(handle) || desc == nullptr) return MorvaneResult_InvalidArgument;
  if (index >= handle->binary.inputs.size()) return MorvaneResult_OutOfRange;
  std::memset(desc, 0, sizeof(*desc));
  desc->uid = handle->binary.inputs[index].uid;
  desc->type = static_cast<uint32_t>(handle->binary.inputs[index].type);
  desc->graphUid = handle->binary.inputs[index].graphUid;
  return 0;
}

FAKE_EXPORT int morvaneHandleSyncSetLabel(MorvaneHandle*, uint64_t) { return 0; }

FAKE_EXPORT int morvaneHandleSyncGetLabel(MorvaneHandle*, uint64_t* label) {
  if (label) *label = 0;
  return 0;
}

FAKE_EXPORT MorvaneContext* morvaneHandleGetParentContext(MorvaneHandle* handle) {
  return validHandle(handle) ? handle->context : nullptr;
}

FAKE_EXPORT int morvaneHandleTransferCache(MorvaneHandle* handle, MorvaneHandle* previous, const void*) {
  // Both checks come before the lock because validHandle takes the same mutex.
  if (!validHandle(handle) || !validHandle(previous)) return MorvaneResult_InvalidObject;
  std::lock_guard<std::mutex> lock(state().mutex);
  // Inputs are matched by uid, since relinking can move them to other indices. Inputs found only
  // in the new handle keep their defaults.
  for (size_t i = 0; i < handle->binary.inputs.size(); ++i)
    for (size_t j = 0; j < previous->binary.inputs.size(); ++j)
      if (handle->binary.inputs[i].uid == previous->binary.inputs[j].uid) handle->inputs[i] = previous->inputs[j];
  ++state().statistics.cacheTransfers;
  return 0;
}

FAKE_EXPORT int morvaneHandleSetUserData(MorvaneHandle* handle, void* userData) {
  if (!validHandle(handle)) return MorvaneResult_InvalidObject;
  handle->userData = userData;
  return 0;
}

FAKE_EXPORT int morvaneHandleGetUserData(MorvaneHandle* handle, void** userData) {
  if (!validHandle(handle) || userData == nullptr) return MorvaneResult_InvalidObject;
  *userData = handle->userData;
  return 0;
}

#ifndef FAKE_ENGINE_INCOMPLETE
FAKE_EXPORT int morvaneHandleSetMaxNodeSize(MorvaneHandle* handle, uint32_t, uint32_t) {
  return validHandle(handle) ? 0 : MorvaneResult_InvalidObject;
}
#endif

// ---- Control --------------------------------------------------------------------------------------

FAKE_EXPORT int fakeEngineReset(void) {
  std::lock_guard<std::mutex> lock(state().mutex);
  const FakeEngineStatistics previous = state().statistics;
  state().statistics = FakeEngineStatistics{};
  // The alive counters survive a reset because the objects do. Starting them at zero would make
  // the next release wrap the unsigned count around to its maximum.
  state().statistics.handlesAlive = previous.handlesAlive;
  state().statistics.contextsAlive = previous.contextsAlive;
  state().statistics.texturesAlive = previous.texturesAlive;
  state().parking = false;
  state().steps = 0;
  state().apiVersion = MORVANE_API_VERSION;
  state().stateBits = 0;
  state().failingOutputUid = 0;
  stopRequested.store(false);
  // Parking is off by now, so a Start parked at this moment wakes and goes on.
  state().parkedChanged.notify_all();
  return 0;
}

FAKE_EXPORT int fakeEngineGetStatistics(FakeEngineStatistics* statistics) {
  std::lock_guard<std::mutex> lock(state().mutex);
  *statistics = state().statistics;
  return 0;
}

FAKE_EXPORT int fakeEngineSetParking(int enabled) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().parking = enabled != 0;
  // Drops unused steps, which would otherwise let jobs through the next time parking is turned on.
  if (!state().parking) state().steps = 0;
  state().parkedChanged.notify_all();
  return 0;
}

FAKE_EXPORT int fakeEngineWaitParked(int timeoutMs) {
  std::unique_lock<std::mutex> lock(state().mutex);
  // parked stays true after a step until the Start thread wakes. Requiring zero steps keeps a wait
  // made right after fakeEngineStep from returning for the old stop instead of the next one.
  return state().parkedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [] { return state().parked && state().steps == 0; })
             ? 1
             : 0;
}

FAKE_EXPORT int fakeEngineStep(void) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Steps add up: two calls before Start reaches its output jobs let two of them through without
  // parking.
  ++state().steps;
  state().parkedChanged.notify_all();
  return 0;
}

FAKE_EXPORT int fakeEngineGetInput(uint32_t uid, void* value) {
  std::lock_guard<std::mutex> lock(state().mutex);
  MorvaneHandle_* handle = state().newest;
  if (handle == nullptr) return 1;
  for (size_t i = 0; i < handle->binary.inputs.size(); ++i)
    if (handle->binary.inputs[i].uid == uid) {
      // Copies the applied value: until Start has run the input's job, this is the default or the
      // previous value.
      std::memcpy(value, handle->inputs[i].data(), 16);
      return 0;
    }
  return 1;
}

FAKE_EXPORT int fakeEngineSetFailingOutput(uint32_t uid) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().failingOutputUid = uid;
  return 0;
}

FAKE_EXPORT int fakeEngineSetApiVersion(uint32_t version) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().apiVersion = version;
  return 0;
}

FAKE_EXPORT int fakeEngineSetStateBits(uint32_t bits) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // The bits stay in every state query until they are changed or reset.
  state().stateBits = bits;
  return 0;
}
