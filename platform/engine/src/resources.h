// What a resources record grants a handle: worker threads and the cache budget.
#pragma once

#include <cstdint>

#include "morvane_engine.h"

namespace mvn::engine {

struct ResourceGrant {
  int threads = 1;
  uint64_t memoryBudget = 0;
};

// A null record grants every processor core (up to 32) and the default budget.
ResourceGrant grantOf(const MorvaneResources* resources);

}  // namespace mvn::engine
