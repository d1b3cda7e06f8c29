/*
 * Measures what the process may use and caps a resources record by it. grantOf combines
 * usableCores, read afresh for each grant, with processMemoryLimit, measured once. A limit that is
 * missing or unreadable counts as UINT64_MAX, so it drops out of the minimum.
 */
#include "resources.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace mvn::engine {

namespace {

constexpr uint64_t DefaultBudget = 1ull << 30;
constexpr int MaxCores = 32;

// The memory limit of the control group (v2, then v1); unlimited when there is none.
uint64_t controlGroupLimit() {
  for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    std::ifstream in(path);
    std::string text;
    // A v2 file without a limit holds the word max, which fails the digits test and moves on to
    // the next path.
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos) continue;
    try {
      return std::stoull(text);
    } catch (const std::exception&) {
    }
  }
  return UINT64_MAX;
}

uint64_t resourceLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

uint64_t processMemoryLimit() {
  static const uint64_t limit = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for an unknown value, which must not be cast to unsigned.
    uint64_t physical = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                                  : UINT64_MAX;
    return std::min({physical, resourceLimit(RLIMIT_AS), resourceLimit(RLIMIT_DATA), controlGroupLimit()});
  }();
  return limit;
}

ResourceGrant grantOf(const MorvaneResources* resources) {
  const int cores = std::clamp(usableCores(), 1, MaxCores);
  ResourceGrant grant;
  grant.memoryLimit = processMemoryLimit();
  if (!resources) {
    grant.threads = cores;
    grant.memoryBudget = DefaultBudget;
    return grant;
  }
  int usable = 0;
  // With 8 cores left enabled on a process confined to 4, the grant is 4 threads; with all
  // disabled it is 1.
  for (uint8_t disabled : resources->coreDisabled) usable += disabled == 0;
  // More threads than the process may run on would only take turns.
  grant.threads = std::clamp(usable, 1, cores);
  grant.memoryBudget = resources->memoryBudget ? resources->memoryBudget : DefaultBudget;
  // A record can only lower the process limit; 0 leaves it as it is.
  if (resources->memoryLimit) grant.memoryLimit = std::min(grant.memoryLimit, resources->memoryLimit);
  return grant;
}

}  // namespace mvn::engine
