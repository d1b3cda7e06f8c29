// Test support for the engine: binaries built from readable descriptions, and a context whose
// callbacks record what the engine did.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "morvane_engine.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/optable.h"

namespace enginetest {

using mvn::asm_::IOType;
using mvn::asm_::Value;

// Builds a Binary: nodes name their op and set parameters by name (others keep the table default).
class BinaryBuilder {
 public:
  uint32_t input(uint32_t uid, const std::string& identifier, const Value& defaultValue, uint32_t graphUid = 1);
  // A node of `op`; `constants` set parameters, `bindings` bind parameters to inputs (by input index),
  // `images` connect image inputs to earlier nodes.
  uint32_t node(const std::string& op, const std::map<std::string, Value>& constants = {},
                const std::map<std::string, uint32_t>& bindings = {},
                const std::map<std::string, uint32_t>& images = {});
  // An image output of `node`, relative to the size input (or 2^sizeLog2 absolute when sizeInput is none).
  uint32_t imageOutput(uint32_t uid, uint32_t node, uint32_t format = 0, uint32_t sizeInput = NoInput,
                       uint32_t mipmaps = 1);
  uint32_t valueOutput(uint32_t uid, uint32_t node, IOType type);
  mvn::asm_::BinaryOutput& output(uint32_t index) { return binary_.outputs[index]; }
  const mvn::asm_::Binary& binary() const { return binary_; }
  std::string encode() const { return mvn::asm_::encodeBinary(binary_); }

  static constexpr uint32_t NoInput = mvn::asm_::BinaryOutput::NoInput;

 private:
  mvn::asm_::Binary binary_;
};

// One recorded callback.
struct Event {
  enum Kind { OutputCompleted, JobCompleted, Lock, Unlock, Evict } kind;
  uint32_t index = 0;  // output or input index, or evicted uid
  void* userData = nullptr;
  bool operator==(const Event& o) const { return kind == o.kind && index == o.index && userData == o.userData; }
};

// A context with every callback registered, recording events and counting allocations. The callbacks
// reach the current session through a process-wide pointer: the newest live session, so a session opened
// inside another (a reference render, say) hands the callbacks back when it closes.
class Session {
 public:
  explicit Session(bool registerCallbacks = true);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  MorvaneContext* context() const { return context_; }
  // A handle for the binary with `cores` usable cores and `budget` bytes of cache (0: engine default).
  MorvaneHandle* open(const std::string& binary, int cores = 4, uint64_t budget = 0);
  MorvaneHandle* open(const std::string& binary, const MorvaneResources& resources);
  static MorvaneResources resources(int cores, uint64_t budget);

  std::vector<Event> events();
  void clearEvents();
  MorvaneEngineStatistics statistics() const;
  size_t allocations() const { return allocations_; }
  size_t frees() const { return frees_; }
  // Takes the texture of an image output (computed by an earlier output job), copied out of the engine
  // texture, which is then released.
  std::vector<uint8_t> takeTexture(MorvaneHandle* handle, uint32_t output, MorvaneTexture* record = nullptr);
  // Pushes one output job for these outputs and starts.
  void render(MorvaneHandle* handle, const std::vector<uint32_t>& outputs, void* userData = nullptr);
  template <typename T>
  void setInput(MorvaneHandle* handle, uint32_t index, IOType type, const T& value, void* userData = nullptr) {
    ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, index, static_cast<uint32_t>(type), &value, userData));
  }

  // What the callbacks do beyond recording.
  std::function<void(MorvaneHandle*, uint32_t, void*)> onOutputCompleted;
  std::function<void(MorvaneHandle*, void*)> onJobCompleted;

  static Session* current;
  std::mutex mutex;
  std::vector<Event> recorded;
  size_t allocations_ = 0, frees_ = 0;
  std::map<void*, size_t> live;  // allocated pointers

 private:
  Session* previous_;
  MorvaneContext* context_ = nullptr;
  std::vector<MorvaneHandle*> handles_;
};

// Bytes of a texture's level 0, by its record.
size_t levelBytes(const MorvaneTexture& texture, int level);
uint32_t bytesPerPixel(uint32_t format);

}  // namespace enginetest
