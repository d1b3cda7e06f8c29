// What a resources record grants a handle: worker threads, the cache budget and the working-memory limit.
#pragma once

#include <cstdint>

#include "morvane_engine.h"

namespace mvn::engine {

struct ResourceGrant {
  int threads = 1;
  uint64_t memoryBudget = 0;
  uint64_t memoryLimit = 0;  // working memory one output may need
};

// A null record grants every usable core (up to 32), the default budget and the process's memory.
ResourceGrant grantOf(const MorvaneResources* resources);

// Cores this process may run on (its affinity mask), at least 1.
int usableCores();
// Memory this process may get: the smallest of the physical memory, the address-space and data limits
// and the control group's limit.
uint64_t processMemoryLimit();

}  // namespace mvn::engine
