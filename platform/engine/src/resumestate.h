// What an interrupted computation leaves for the next start: the node results it had finished and
// the node it was in the middle of, with the bands already done. Keyed by content, so it stays valid
// across flushes and relinks and is simply unused when nothing matches.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "operation.h"

namespace mvn::engine {

struct PartialNode {
  uint64_t key = 0;
  NodeComputation computation;
  size_t phase = 0;
  std::vector<uint8_t> bandsDone;  // of the current phase
};

struct ResumeState {
  std::unordered_map<uint64_t, std::shared_ptr<const NodeImage>> finished;
  std::unique_ptr<PartialNode> partial;

  void clear() {
    finished.clear();
    partial.reset();
  }
};

}  // namespace mvn::engine
