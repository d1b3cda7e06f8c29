// An engine handle: one linked binary with its current input values, a queue of jobs and the results
// of its outputs. Every call but stop and state comes from one thread at a time; Start runs the jobs
// on the calling thread, which also makes every callback, and computes with the handle's workers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "context.h"
#include "evaluator.h"
#include "inputvalue.h"
#include "morvane_engine.h"
#include "mvn/asm/binary.h"
#include "outputencoder.h"
#include "resources.h"
#include "resumestate.h"
#include "workerpool.h"

namespace mvn::engine {

class Handle {
 public:
  Handle(std::shared_ptr<Context> context, asm_::Binary binary, const ResourceGrant& grant);
  ~Handle();

  MorvaneHandle* api() { return reinterpret_cast<MorvaneHandle*>(this); }
  Context& context() { return *context_; }
  MorvaneContext* parentContext() { return reinterpret_cast<MorvaneContext*>(context_.get()); }

  int pushSetInput(uint32_t flags, uint32_t index, uint32_t type, const void* value, void* userData);
  int pushOutputs(uint32_t flags, const uint32_t* indices, uint32_t count, void* userData);
  int flush();
  int start(uint32_t flags);
  int stop(uint32_t flags);
  int state(uint32_t query, uint32_t& state) const;
  int switchHard(uint32_t mode, const MorvaneResources* resources, const void* reserved, uint32_t reservedSize);
  int getOutputs(uint32_t flags, uint32_t index, uint32_t count, void* buffer);
  int describe(MorvaneHandleDesc& desc);
  int describeInput(uint32_t index, MorvaneInputDesc& desc);
  int describeOutput(uint32_t index, MorvaneOutputDesc& desc);
  void setMaxNodeSize(uint32_t widthLog2, uint32_t heightLog2);
  void setLabel(uint64_t label) { label_.store(label); }
  uint64_t label() const { return label_.load(); }
  void setUserData(void* userData) { userData_.store(userData); }
  void* userData() const { return userData_.load(); }
  int transferFrom(Handle& previous, const void* mapping);
  // Stops, waits for a running Start and gives back what the handle still holds.
  void shutdown();

 private:
  struct Job {
    enum class Kind { Input, Outputs } kind = Kind::Input;
    uint64_t id = 0;
    void* userData = nullptr;
    uint32_t input = 0;
    asm_::Value value;
    const MorvaneTextureInput* image = nullptr;
    std::vector<uint32_t> outputs;
    size_t delivered = 0;  // outputs of this job already delivered (kept across a stop)
  };
  struct OutputState {
    bool finished = false;    // computed for the current inputs at least once (or failed: see failure)
    int failure = MorvaneResult_Ok;  // why the last computation gave nothing: too large, out of memory
    bool holdsTexture = false;
    TextureAgnostic texture{};  // the latest texture, until handed over
    std::array<uint8_t, 16> value{};
  };
  enum class Step { Done, Interrupted, Failed };

  Evaluation evaluation(const std::atomic<bool>& stop);
  void applyResources(const ResourceGrant& grant);
  void applyInput(const Job& job);
  Step computeOutput(const Job& job, uint32_t output, const std::atomic<bool>& stop);
  Step produceOutput(const Job& job, uint32_t output, int width, int height, const std::atomic<bool>& stop);
  uint64_t workingMemoryOf(uint32_t output) const;
  void outputSize(uint32_t output, int& width, int& height) const;
  void dropTexture(OutputState& state);
  void dropEncoding();
  void enqueue(Job job);

  std::shared_ptr<Context> context_;
  const asm_::Binary binary_;
  std::vector<InputValue> inputs_;
  std::vector<OutputState> outputs_;
  std::deque<Job> jobs_;
  uint64_t nextJobId_ = 1;
  uint32_t maxWidthLog2_, maxHeightLog2_;

  std::unique_ptr<WorkerPool> pool_;
  ResumeState resume_;
  std::unique_ptr<OutputEncoding> encoding_;  // an image output interrupted while encoding
  uint64_t encodingJob_ = 0;

  std::recursive_mutex mutex_;  // every call but stop, state and switchHard
  uint64_t memoryLimit_ = 0;    // working memory one output may need

  // Which computation a stop applies to. stop_ is what the running Start and its workers read.
  std::mutex stopMutex_;
  std::atomic<bool> stop_{false};
  bool stopPending_ = false;     // for the next Start: the computation being set up
  bool pushedSinceStart_ = false;
  bool shuttingDown_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> interrupted_{false};
  std::atomic<size_t> queued_{0};
  std::atomic<uint64_t> label_{0};
  std::atomic<void*> userData_{nullptr};

  std::mutex resourcesMutex_;  // switchHard may come from another thread while Start runs
  std::unique_ptr<ResourceGrant> pendingGrant_;
};

}  // namespace mvn::engine
