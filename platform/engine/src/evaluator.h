// Computes node results of a binary at a given size: keys every node by content, serves what the
// context's cache or an interrupted run already holds, and computes the rest in parallel bands.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "inputvalue.h"
#include "mvn/asm/binary.h"
#include "nodeimage.h"
#include "resumestate.h"

namespace mvn::engine {

class Context;
class WorkerPool;

struct Evaluation {
  const asm_::Binary& binary;
  const std::vector<InputValue>& inputs;
  Context& context;
  WorkerPool& pool;
  const std::atomic<bool>& stop;
  ResumeState& resume;
  const void* owner;  // the handle, for cache-evict reports
};

// The result of `node` at width x height, or null when `stop` interrupted it (what was done is kept in
// `resume`).
std::shared_ptr<const NodeImage> evaluateNode(const Evaluation& evaluation, uint32_t node, int width, int height);

// Runs a computation's remaining phases; false when interrupted (progress kept in `partial`).
bool runComputation(const Evaluation& evaluation, PartialNode& partial);

}  // namespace mvn::engine
