// How many processors the tool may use.
#pragma once

namespace mvn::mvnar {

// The processors in the process's affinity mask (which taskset, containers and cgroup cpusets
// narrow), at least 1.
unsigned availableCpuCount();

}  // namespace mvn::mvnar
