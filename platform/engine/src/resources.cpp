#include "resources.h"

#include <algorithm>
#include <thread>

namespace mvn::engine {

namespace {
constexpr uint64_t DefaultBudget = 1ull << 30;
constexpr int MaxCores = 32;
}  // namespace

ResourceGrant grantOf(const MorvaneResources* resources) {
  const int hardware = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxCores);
  ResourceGrant grant;
  if (!resources) {
    grant.threads = hardware;
    grant.memoryBudget = DefaultBudget;
    return grant;
  }
  int usable = 0;
  for (uint8_t disabled : resources->coreDisabled) usable += disabled == 0;
  // More threads than the processor has would only take turns.
  grant.threads = std::clamp(usable, 1, hardware);
  grant.memoryBudget = resources->memoryBudget ? resources->memoryBudget : DefaultBudget;
  return grant;
}

}  // namespace mvn::engine
