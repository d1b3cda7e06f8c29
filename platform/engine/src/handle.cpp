/*
 * Queues input changes and output requests for one loaded graph and computes them when start is
 * called. Pushes only append jobs; start takes them from the front in order, stores input values
 * in inputs_, evaluates each requested output through the backend into outputs_, and getOutputs
 * then hands the results over. mutex_ is recursive and held for the whole of start, so callbacks
 * on the same thread may re-enter the handle while other threads wait. stop and state avoid mutex_
 * so that they work during a computation. An interrupted start leaves its job queued and its
 * partial work in encoding_ and resume_, and the next start continues from there.
 */
#include "handle.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace mvn::engine {

namespace {

using asm_::BinaryOutput;
using asm_::IOType;
using asm_::Value;

constexpr uint32_t EngineMaxLog2 = 13;    // 8192 pixels a side
constexpr int DefaultOutputLog2 = 8;      // "$outputsize" when a graph has none
// Counted in code points, not bytes; it bounds how far stringValue reads when no terminator turns
// up.
constexpr size_t MaxStringLength = 1u << 20;

// A pushed numerical value: `componentCount` 32-bit components.
Value numericValue(IOType type, const void* data) {
  // Exactly n components are read from the caller's memory; the remaining ones stay zero.
  const int n = asm_::componentCount(type);
  if (asm_::isFloatKind(type)) {
    float f[4] = {};
    std::memcpy(f, data, 4 * n);
    return Value::floats(type, f[0], f[1], f[2], f[3]);
  }
  int32_t i[4] = {};
  std::memcpy(i, data, 4 * n);
  return Value::ints(type, i[0], i[1], i[2], i[3]);
}

void appendUtf8(std::string& out, uint32_t point) {
  // Surrogates and values above the Unicode range have no UTF-8 form, so they are replaced before
  // the length is chosen. For example, 0xD800 becomes 0xFFFD and is written as the three bytes EF
  // BF BD.
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    // Three-byte form: 0x20AC gives 0xE0 | 2 = E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C = AC.
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// A pushed string: 0-terminated 32-bit code points, kept as UTF-8 (invalid points as U+FFFD).
Value stringValue(const void* data) {
  std::string text;
  // A null pointer is accepted and gives an empty string, unlike a null numerical value, which
  // pushSetInput refuses.
  if (data) {
    const auto* points = static_cast<const uint32_t*>(data);
    for (size_t k = 0; k < MaxStringLength && points[k] != 0; ++k) appendUtf8(text, points[k]);
  }
  return Value::string(std::move(text));
}

}  // namespace

Handle::Handle(std::shared_ptr<Context> context, asm_::Binary binary, const ResourceGrant& grant)
    : context_(std::move(context)), binary_(std::move(binary)), maxWidthLog2_(EngineMaxLog2),
      maxHeightLog2_(EngineMaxLog2) {
  // inputs_ and outputs_ run parallel to the lists in binary_, so one index serves both. Inputs
  // begin at the graph's defaults, and image inputs begin with no image.
  for (const auto& input : binary_.inputs) inputs_.push_back({input.defaultValue, nullptr});
  outputs_.resize(binary_.outputs.size());
  applyResources(grant);
}

Handle::~Handle() { shutdown(); }

// The stop flag is raised before mutex_ is taken, because a running start holds mutex_ until it
// ends; in the other order this call would wait for the whole computation. shuttingDown_ stays
// set, so a start that gets in later begins with stop_ already true.
void Handle::shutdown() {
  {
    std::lock_guard<std::mutex> stopLock(stopMutex_);
    shuttingDown_ = true;
    stop_.store(true);
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& output : outputs_) dropTexture(output);
  dropEncoding();
  jobs_.clear();
  queued_.store(0);
  resume_.clear();
  context_->cache().forgetOwner(api());
}

// The worker pool is rebuilt only when the backend's thread count for the grant differs from the
// present one. Callers must make sure that no computation is using pool_, since replacing it
// destroys the old pool.
void Handle::applyResources(const ResourceGrant& grant) {
  const int threads = context_->backend().workerThreads(grant.threads);
  if (!pool_ || pool_->threadCount() != threads) pool_ = std::make_unique<WorkerPool>(threads);
  memoryLimit_ = grant.memoryLimit;
  context_->reportEvictions(context_->cache().setBudget(grant.memoryBudget));
}

// The stop flag is a parameter so that start can pass stop_ while getOutputs passes a flag that is
// never raised.
Evaluation Handle::evaluation(const std::atomic<bool>& stop) {
  return Evaluation{binary_, inputs_, *context_, *pool_, stop, resume_, api()};
}

// Call with mutex_ held. Ids grow with each job, which lets start recognise its job after a
// callback has changed the queue. The count and pushedSinceStart_ change together under
// stopMutex_, because stop reads both to decide whether there is new work to stop.
void Handle::enqueue(Job job) {
  job.id = nextJobId_++;
  jobs_.push_back(std::move(job));
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  queued_.store(jobs_.size());
  pushedSinceStart_ = true;
}

int Handle::pushSetInput(uint32_t flags, uint32_t index, uint32_t type, const void* value, void* userData) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (flags != 0 && flags != MORVANE_PUSH_HINT) return MorvaneResult_InvalidArgument;
  if (index >= binary_.inputs.size()) return MorvaneResult_OutOfRange;
  const IOType inputType = binary_.inputs[index].type;
  if (type != static_cast<uint32_t>(inputType)) return MorvaneResult_InvalidArgument;
  // A hint goes through the index and type checks but queues nothing and does not look at the
  // value.
  if (flags == MORVANE_PUSH_HINT) return MorvaneResult_Ok;
  Job job;
  job.kind = Job::Kind::Input;
  job.userData = userData;
  job.input = index;
  if (inputType == IOType::Image) {
    job.value = Value::image();
    // Only the pointer is queued. The record is read when start reaches this job, so it must stay
    // alive until then; strings and numbers are converted here instead. A null pointer is allowed
    // and clears the image.
    job.image = static_cast<const MorvaneTextureInput*>(value);
  } else if (inputType == IOType::String) {
    job.value = stringValue(value);
  } else {
    if (!value) return MorvaneResult_InvalidArgument;
    job.value = numericValue(inputType, value);
  }
  enqueue(std::move(job));
  return MorvaneResult_Ok;
}

int Handle::pushOutputs(uint32_t flags, const uint32_t* indices, uint32_t count, void* userData) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (flags != 0 && flags != MORVANE_PUSH_HINT) return MorvaneResult_InvalidArgument;
  if (count > 0 && !indices) return MorvaneResult_InvalidArgument;
  // Every index is checked before anything is queued, so a bad one rejects the whole request. A
  // count of zero is valid and queues a job that completes without producing anything.
  for (uint32_t k = 0; k < count; ++k)
    if (indices[k] >= binary_.outputs.size()) return MorvaneResult_OutOfRange;
  if (flags == MORVANE_PUSH_HINT) return MorvaneResult_Ok;
  Job job;
  job.kind = Job::Kind::Outputs;
  job.userData = userData;
  job.outputs.assign(indices, indices + count);
  enqueue(std::move(job));
  return MorvaneResult_Ok;
}

// May be called from a callback during start, whose loop looks at the queue again after each
// callback and finds its job gone.
int Handle::flush() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  jobs_.clear();
  dropEncoding();
  interrupted_.store(false);
  // Nothing is left to stop. What an interrupted run finished stays in resume_, keyed by content, and is
  // used if the same work is pushed again.
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  queued_.store(0);
  stopPending_ = false;
  pushedSinceStart_ = false;
  return MorvaneResult_Ok;
}

// Does not take mutex_, which the running start holds. With jobs pushed but no start running, the
// request is remembered: after push, stop, start, that start returns at once as interrupted with
// its jobs still queued, and a second start computes them.
int Handle::stop(uint32_t flags) {
  if (flags != MORVANE_STOP_ASYNC) return MorvaneResult_InvalidArgument;
  // The running Start, or the computation being set up. What a stopped Start left in the queue is not
  // running: stopping it again would only make its resumption return at once.
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  if (running_.load()) stop_.store(true);
  else if (queued_.load() > 0 && pushedSinceStart_) stopPending_ = true;
  return MorvaneResult_Ok;
}

// Reads only atomics, so it can be polled from another thread while start holds mutex_.
int Handle::state(uint32_t query, uint32_t& state) const {
  if (query != 0) return MorvaneResult_InvalidArgument;
  state = 0;
  if (running_.load()) state |= MORVANE_STATE_COMPUTING;
  if (queued_.load() > 0) state |= MORVANE_STATE_JOBS_QUEUED;
  if (interrupted_.load()) state |= MORVANE_STATE_INTERRUPTED;
  return MorvaneResult_Ok;
}

int Handle::switchHard(uint32_t mode, const MorvaneResources* resources, const void* reserved, uint32_t reservedSize) {
  if (mode != MORVANE_SWITCH_RESOURCES || !resources || reserved || reservedSize) return MorvaneResult_InvalidArgument;
  const ResourceGrant grant = grantOf(resources);
  // The cache budget applies at once; the thread count when no computation runs.
  context_->reportEvictions(context_->cache().setBudget(grant.memoryBudget));
  // Waiting for mutex_ would block until a running start ended, hence the attempt. The attempt
  // succeeds on the thread that runs start, because the mutex is recursive, so running_ is checked
  // too; otherwise a callback could replace the pool in the middle of a computation. A deferred
  // grant, its memory limit included, is applied by the next start.
  std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
  if (lock.owns_lock() && !running_.load()) {
    applyResources(grant);
  } else {
    std::lock_guard<std::mutex> pending(resourcesMutex_);
    pendingGrant_ = std::make_unique<ResourceGrant>(grant);
  }
  return MorvaneResult_Ok;
}

void Handle::setMaxNodeSize(uint32_t widthLog2, uint32_t heightLog2) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  maxWidthLog2_ = std::min(widthLog2, EngineMaxLog2);
  maxHeightLog2_ = std::min(heightLog2, EngineMaxLog2);
}

// The size follows the input values applied so far; a size input that is pushed but not yet
// processed by start has no effect here. A relative output adds its own log2 size to the base:
// with base 10 and offset -1 the width is 1 << 9 = 512.
void Handle::outputSize(uint32_t index, int& width, int& height) const {
  const BinaryOutput& output = binary_.outputs[index];
  // 64-bit sums keep an extreme input value from overflowing before the clamp below brings it into
  // range.
  int64_t wl = output.widthLog2, hl = output.heightLog2;
  if (output.relativeSize) {
    int64_t baseW = DefaultOutputLog2, baseH = DefaultOutputLog2;
    if (output.sizeInput < inputs_.size()) {
      baseW = inputs_[output.sizeInput].value.i[0];
      baseH = inputs_[output.sizeInput].value.i[1];
    }
    wl += baseW;
    hl += baseH;
  }
  wl = std::clamp<int64_t>(wl, 0, maxWidthLog2_);
  hl = std::clamp<int64_t>(hl, 0, maxHeightLog2_);
  width = 1 << wl;
  height = 1 << hl;
  // A nonzero override replaces the computed size and need not be a power of two, but the maximum
  // still caps it: 3000 with a maximum log2 of 11 gives 2048.
  if (output.widthOverride) width = static_cast<int>(std::min<uint64_t>(output.widthOverride, 1u << maxWidthLog2_));
  if (output.heightOverride)
    height = static_cast<int>(std::min<uint64_t>(output.heightOverride, 1u << maxHeightLog2_));
}

// holdsTexture says who owns the pixels. Once getOutputs has handed a texture over the flag is
// false, and nothing is released here.
void Handle::dropTexture(OutputState& state) {
  if (!state.holdsTexture) return;
  context_->releasePixels(state.texture.data.memory.pixels);
  state.holdsTexture = false;
  state.texture = TextureAgnostic{};
}

// The pixels of an unfinished encoding belong to no OutputState yet, so they are released from
// here.
void Handle::dropEncoding() {
  if (!encoding_) return;
  context_->releasePixels(encoding_->texture.data.memory.pixels);
  encoding_.reset();
}

void Handle::applyInput(const Job& job) {
  InputValue& input = inputs_[job.input];
  if (binary_.inputs[job.input].type != IOType::Image) {
    input.value = job.value;
    return;
  }
  std::shared_ptr<const InputImage> image;
  if (job.image) {
    auto* record = const_cast<MorvaneTextureInput*>(job.image);
    // The lock callback receives the address of the pointer and may put another record, or null,
    // in its place. The pixels are read between the two callbacks, and unlock gets the record that
    // lock left.
    if (auto lock = context_->callback<MorvaneInputImageLockCallback>(MorvaneCallback_InputImageLock))
      lock(api(), job.input, &record);
    if (record) image = readInputImage(record->texture);
    if (auto unlock = context_->callback<MorvaneInputImageUnlockCallback>(MorvaneCallback_InputImageUnlock))
      unlock(api(), job.input, record);
  }
  input.image = std::move(image);
}

uint64_t Handle::workingMemoryOf(uint32_t index) const {
  int width, height;
  outputSize(index, width, height);
  return workingMemory(binary_.outputs[index], width, height);
}

// A failure is stored in the output's state and marks it finished, so getOutputs reports the error
// code rather than NotReady, and the other outputs of the job still run. An interruption is not a
// failure: the output is simply tried again by the next start.
Handle::Step Handle::computeOutput(const Job& job, uint32_t index, const std::atomic<bool>& stop) {
  OutputState& state = outputs_[index];
  auto fail = [&](int failure) {
    dropTexture(state);
    state.failure = failure;
    state.finished = true;
    return Step::Failed;
  };
  state.failure = MorvaneResult_Ok;
  // Refused before anything is allocated: the process could not hold it.
  if (workingMemoryOf(index) > memoryLimit_) return fail(MorvaneResult_TooLarge);
  int width, height;
  outputSize(index, width, height);
  try {
    const Step step = produceOutput(job, index, width, height, stop);
    return step == Step::Failed ? fail(MorvaneResult_OutOfMemory) : step;
  } catch (const std::bad_alloc&) {
    // What was allocated for this output is freed on the way out; the output alone fails.
    dropEncoding();
    resume_.partial.reset();
    return fail(MorvaneResult_OutOfMemory);
  }
}

Handle::Step Handle::produceOutput(const Job& job, uint32_t index, int width, int height,
                                   const std::atomic<bool>& stop) {
  const BinaryOutput& output = binary_.outputs[index];
  OutputState& state = outputs_[index];
  const Evaluation e = evaluation(stop);
  if (output.type != IOType::Image) {
    Produced produced = produceValueOutput(e, index, width, height, state.value.data());
    if (produced == Produced::Interrupted) return Step::Interrupted;
    state.finished = true;
    return Step::Done;
  }
  // An encoding left by an interrupted run is continued only for the same job, output and size.
  // The size can differ between two starts because setMaxNodeSize may have been called.
  if (encoding_ && (encodingJob_ != job.id || encoding_->output != index || encoding_->width != width ||
                    encoding_->height != height))
    dropEncoding();
  if (!encoding_) {
    auto encoding = std::make_unique<OutputEncoding>();
    Produced prepared = context_->backend().prepareImageOutput(e, index, width, height, *encoding);
    if (prepared == Produced::Interrupted) return Step::Interrupted;
    if (prepared == Produced::OutOfMemory) return Step::Failed;
    encoding_ = std::move(encoding);
    encodingJob_ = job.id;
  }
  // On interruption encoding_ is kept, so the next start skips the preparation and goes on with
  // this step.
  if (context_->backend().runImageOutput(e, *encoding_) == Produced::Interrupted) return Step::Interrupted;
  dropTexture(state);
  state.texture = encoding_->texture;
  state.holdsTexture = true;
  state.finished = true;
  // The texture now belongs to the output's state. dropEncoding would release the pixels just
  // handed over, so only the encoding object is destroyed.
  encoding_.reset();
  return Step::Done;
}

int Handle::start(uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (flags != 0) return MorvaneResult_InvalidArgument;
  // The recursive mutex lets a callback on this thread get this far, so running_ is what refuses a
  // nested start.
  if (running_.load()) return MorvaneResult_NotReady;  // called again from a callback
  {
    std::lock_guard<std::mutex> stopLock(stopMutex_);
    running_.store(true);
    // A stop requested before this call takes effect now and is used up. Setting running_ and
    // stop_ under one lock means that a concurrent stop either lands in stopPending_ before this
    // point or in stop_ after it, and is not overwritten.
    stop_.store(stopPending_ || shuttingDown_);
    stopPending_ = false;
    pushedSinceStart_ = false;
  }
  // Not running any more however Start ends, an exception from a callback included.
  struct Finished {
    Handle& handle;
    ~Finished() {
      std::lock_guard<std::mutex> stopLock(handle.stopMutex_);
      handle.running_.store(false);
      // Clears a stop meant for this run so that it does not reach the next one, unless the handle
      // is shutting down. As finished is declared after lock, this runs while mutex_ is still
      // held.
      handle.stop_.store(handle.shuttingDown_);
    }
  } finished{*this};
  const auto computing = context_->backend().enter();
  {
    std::lock_guard<std::mutex> pending(resourcesMutex_);
    if (pendingGrant_) {
      applyResources(*pendingGrant_);
      pendingGrant_.reset();
    }
  }
  auto outputCompleted = [this](uint32_t index, void* userData) {
    // Without user data the client is not called back, for outputs and jobs alike.
    if (!userData) return;
    if (auto fn = context_->callback<MorvaneOutputCompletedCallback>(MorvaneCallback_OutputCompleted))
      fn(api(), index, userData);
  };
  auto jobCompleted = [this](void* userData) {
    if (!userData) return;
    if (auto fn = context_->callback<MorvaneJobCompletedCallback>(MorvaneCallback_JobCompleted)) fn(api(), userData);
  };
  // Pops the job with this id if it is still first (a callback may have flushed the queue).
  auto finishJob = [this](uint64_t id) {
    const bool present = !jobs_.empty() && jobs_.front().id == id;
    if (present) jobs_.pop_front();
    queued_.store(jobs_.size());
    return present;
  };

  bool interrupted = false;
  while (!jobs_.empty() && !interrupted) {
    if (stop_.load()) {
      interrupted = true;
      break;
    }
    Job& job = jobs_.front();
    // Copied because job refers into the queue, and a flush from a callback or the pop in
    // finishJob destroys it.
    const uint64_t id = job.id;
    void* userData = job.userData;
    if (job.kind == Job::Kind::Input) {
      applyInput(job);
      // Any input change makes all outputs stale, even those that do not depend on it; fetching
      // one gives NotReady until it is requested and computed again. A texture still held stays
      // allocated until then.
      for (auto& output : outputs_) output.finished = false;
      if (finishJob(id)) jobCompleted(userData);
      continue;
    }
    // The order of the tests matters: job may be read only once the front of the queue is known to
    // have its id. delivered survives an interruption, so a job with three outputs stopped during
    // the second has delivered at 1 and resumes with outputs[1].
    while (!jobs_.empty() && jobs_.front().id == id && job.delivered < job.outputs.size()) {
      const uint32_t index = job.outputs[job.delivered];
      Step step = computeOutput(job, index, stop_);
      if (step == Step::Interrupted) {
        interrupted = true;
        break;
      }
      // Counted before the callback, which may flush the queue and with it the job.
      ++job.delivered;
      // An output whose texture could not be allocated is still reported, so the client does not wait
      // for it; fetching it then fails.
      outputCompleted(index, userData);
    }
    if (interrupted) break;
    if (finishJob(id)) jobCompleted(userData);
  }
  interrupted_.store(interrupted);
  // Partial results are kept only while an interrupted job may still need them. The return value
  // is Ok either way; a client learns of the interruption from state.
  if (!interrupted) resume_.clear();
  return MorvaneResult_Ok;
}

int Handle::getOutputs(uint32_t flags, uint32_t index, uint32_t count, void* buffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if ((flags != MORVANE_GET_TEXTURE && flags != MORVANE_GET_VALUE) || !buffer) return MorvaneResult_InvalidArgument;
  // Written as a subtraction because index + count can wrap: with 3 outputs, index 1 and count
  // 0xFFFFFFFF the sum would be 0 and pass.
  if (count == 0 || index >= outputs_.size() || count > outputs_.size() - index) return MorvaneResult_OutOfRange;
  // The whole range is checked before anything is copied, so a wrong type, an unfinished output or
  // a stored failure leaves the buffer untouched. One call fetches either textures or values, not
  // a mixture.
  for (uint32_t k = index; k < index + count; ++k) {
    const bool image = binary_.outputs[k].type == IOType::Image;
    if (image != (flags == MORVANE_GET_TEXTURE)) return MorvaneResult_InvalidArgument;
    if (!outputs_[k].finished) return MorvaneResult_NotReady;
    if (outputs_[k].failure != MorvaneResult_Ok) return outputs_[k].failure;
  }
  for (uint32_t k = index; k < index + count; ++k) {
    OutputState& state = outputs_[k];
    if (flags == MORVANE_GET_VALUE) {
      // Each value takes 16 bytes whatever its type, so the third one requested starts at byte 32.
      std::memcpy(static_cast<uint8_t*>(buffer) + 16 * (k - index), state.value.data(), 16);
      continue;
    }
    // Outputs adopted by transferFrom also arrive here, being finished but without a texture. This
    // computation cannot be interrupted, as its stop flag stays false.
    if (!state.holdsTexture) {
      // Handed over already: make another from the cached node results.
      std::atomic<bool> never{false};
      Job job;
      const auto computing = context_->backend().enter();
      if (computeOutput(job, k, never) != Step::Done)
        return state.failure != MorvaneResult_Ok ? state.failure : MorvaneResult_OutOfMemory;
    }
    std::memcpy(static_cast<TextureAgnostic*>(buffer) + (k - index), &state.texture, sizeof(TextureAgnostic));
    // Ownership of the pixels passes to the caller with the copy, so the state forgets them and a
    // later dropTexture does not release them.
    state.holdsTexture = false;
    state.texture = TextureAgnostic{};
  }
  return MorvaneResult_Ok;
}

int Handle::describe(MorvaneHandleDesc& desc) {
  desc.outputCount = static_cast<uint32_t>(binary_.outputs.size());
  desc.inputCount = static_cast<uint32_t>(binary_.inputs.size());
  return MorvaneResult_Ok;
}

int Handle::describeInput(uint32_t index, MorvaneInputDesc& desc) {
  if (index >= binary_.inputs.size()) return MorvaneResult_OutOfRange;
  const auto& input = binary_.inputs[index];
  desc = MorvaneInputDesc{input.uid, static_cast<uint32_t>(input.type), input.graphUid, 0};
  return MorvaneResult_Ok;
}

// Waits while another thread is in start, since the size depends on inputs_ and the maximum sizes.
// Format and dimensions stay zero for value outputs.
int Handle::describeOutput(uint32_t index, MorvaneOutputDesc& desc) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index >= binary_.outputs.size()) return MorvaneResult_OutOfRange;
  const BinaryOutput& output = binary_.outputs[index];
  desc = MorvaneOutputDesc{};
  desc.uid = output.uid;
  desc.type = static_cast<uint32_t>(output.type);
  desc.graphUid = output.graphUid;
  int width = 1, height = 1;
  outputSize(index, width, height);
  if (output.type == IOType::Image) {
    PixelLayout layout;
    producedLayout(output.format, layout);
    desc.format = layout.format;
    desc.mipCount = static_cast<uint32_t>(mipLevelCount(width, height, output.mipmaps));
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
  }
  // The same test that makes computeOutput refuse the output, so a client can learn of it before
  // requesting the work.
  if (workingMemoryOf(index) > memoryLimit_) desc.flags |= MORVANE_OUTPUT_TOO_LARGE;
  return MorvaneResult_Ok;
}

// Carries over what this handle can reuse from one with another binary. The mapping may be null,
// in which case inputs and resumable work are transferred but no output is adopted. If given, it
// must have one entry per node of this binary, because it is indexed by this binary's node
// numbers.
int Handle::transferFrom(Handle& previous, const void* mapping) {
  if (&previous == this) return MorvaneResult_InvalidArgument;
  const auto* cacheMapping = static_cast<const asm_::CacheMapping*>(mapping);
  if (cacheMapping && (cacheMapping->magic != asm_::CacheMapping::Magic ||
                       cacheMapping->nodeCount != binary_.nodes.size() ||
                       (cacheMapping->nodeCount > 0 && !cacheMapping->previousNode)))
    return MorvaneResult_InvalidArgument;
  // Takes both mutexes without deadlock even if another thread transfers in the opposite
  // direction.
  std::scoped_lock lock(mutex_, previous.mutex_);

  // Input values, by uid and type.
  std::unordered_map<uint32_t, size_t> previousInputs;
  for (size_t k = 0; k < previous.binary_.inputs.size(); ++k) previousInputs[previous.binary_.inputs[k].uid] = k;
  for (size_t k = 0; k < binary_.inputs.size(); ++k) {
    auto it = previousInputs.find(binary_.inputs[k].uid);
    // An input whose uid is unknown to the previous handle, or whose type differs, keeps its
    // present value.
    if (it != previousInputs.end() && previous.binary_.inputs[it->second].type == binary_.inputs[k].type)
      inputs_[k] = previous.inputs_[it->second];
  }

  // Finished outputs whose node the mapping calls the same and that are delivered the same way; a
  // later fetch makes their texture again from the cache.
  if (cacheMapping) {
    std::unordered_map<uint32_t, size_t> previousOutputs;
    for (size_t k = 0; k < previous.binary_.outputs.size(); ++k)
      previousOutputs[previous.binary_.outputs[k].uid] = k;
    for (size_t k = 0; k < binary_.outputs.size(); ++k) {
      const BinaryOutput& now = binary_.outputs[k];
      auto it = previousOutputs.find(now.uid);
      if (it == previousOutputs.end() || !previous.outputs_[it->second].finished ||
          previous.outputs_[it->second].failure != MorvaneResult_Ok)
        continue;
      const BinaryOutput& before = previous.binary_.outputs[it->second];
      const bool sameDelivery = now.type == before.type && now.format == before.format &&
                                now.mipmaps == before.mipmaps && now.relativeSize == before.relativeSize &&
                                now.widthLog2 == before.widthLog2 && now.heightLog2 == before.heightLog2 &&
                                now.widthOverride == before.widthOverride &&
                                now.heightOverride == before.heightOverride && now.flip == before.flip &&
                                !now.remapped && !before.remapped;
      if (sameDelivery && cacheMapping->previousNode[now.node] == before.node) {
        // Only the finished mark and the value are copied. A texture the previous handle holds
        // stays with it, so each texture keeps a single owner.
        outputs_[k].finished = true;
        outputs_[k].value = previous.outputs_[it->second].value;
      }
    }
  }

  // What an interrupted run of the previous handle finished is keyed by content: it stays useful.
  for (auto& [key, image] : previous.resume_.finished) resume_.finished.emplace(key, image);
  if (previous.resume_.partial && !resume_.partial) resume_.partial = std::move(previous.resume_.partial);
  return MorvaneResult_Ok;
}

}  // namespace mvn::engine
