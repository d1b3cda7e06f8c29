// Perlin, fractal and cellular noise: the kernel settings derived from the parameters, rows filled by the
// vectorised kernels.
#include "kernels/noise.h"
#include "operation.h"
#include "opparams.h"

namespace mvn::engine {

namespace {

// Each builder turns the node's parameters into kernel settings, allocates a one-channel result
// and queues a phase that has the kernels fill bands of rows once the computation runs. Perlin and
// fractal noise share this path, as both come down to the same settings type, while cellular noise
// has its own settings and kernel.
NodeComputation fractalComputation(const ResolvedNode& node, const kernels::FractalParams& params) {
  NodeComputation out;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(node.width, node.height, [params, plane](int y0, int y1) {
    kernels::noiseKernels().fractalRows(params, plane, y0, y1);
  }));
  return out;
}

void buildPerlin(const ResolvedNode& node, NodeComputation& out) { out = fractalComputation(node, params::perlin(node)); }

void buildFractal(const ResolvedNode& node, NodeComputation& out) {
  out = fractalComputation(node, params::fractal(node));
}

void buildCellular(const ResolvedNode& node, NodeComputation& out) {
  const kernels::CellularParams p = params::cellular(node);
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  // Settings are captured by value because the builder has returned before the rows are filled.
  out.phases.push_back(rowPhase(node.width, node.height, [p, plane](int y0, int y1) {
    kernels::noiseKernels().cellularRows(p, plane, y0, y1);
  }));
}

}  // namespace

std::vector<OpRegistration> noiseOps() {
  return {{"perlin", buildPerlin}, {"fractal", buildFractal}, {"cellular", buildCellular}};
}

}  // namespace mvn::engine
