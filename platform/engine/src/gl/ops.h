// The GPU computations of the op table's operations: the same parameters (opparams.h) drawn by the
// shaders of each family. Value operations have no pixels and are left to the CPU builders.
#pragma once

#include <memory>

#include "gl/device.h"
#include "operation.h"

namespace mvn::engine::gl {

using GpuBuilder = void (*)(const std::shared_ptr<Device>& device, const ResolvedNode& node, NodeComputation& out);

// The GPU builder of op table entry `op`, or null when the op computes no pixels.
GpuBuilder findGpuBuilder(uint32_t op);

}  // namespace mvn::engine::gl
