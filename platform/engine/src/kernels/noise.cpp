/*
 * Picks the noise kernels for the running processor: each wider set is offered only if its CPU
 * features are present, and the widest one offered wins.
 */
#include "kernels/noise.h"

namespace mvn::engine::kernels {

namespace sse2 { const NoiseKernels& kernels(); }
namespace avx2 { const NoiseKernels& kernels(); }
namespace avx512 { const NoiseKernels& kernels(); }

const NoiseKernels& noiseKernelsSse2() { return sse2::kernels(); }

const NoiseKernels* noiseKernelsAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return supported ? &avx2::kernels() : nullptr;
}

const NoiseKernels* noiseKernelsAvx512() {
  static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
  return supported ? &avx512::kernels() : nullptr;
}

const NoiseKernels& noiseKernels() {
  // Chosen on the first call and kept, so bands computed by different threads share one set and
  // its rounding.
  static const NoiseKernels& chosen = noiseKernelsAvx512()  ? *noiseKernelsAvx512()
                                      : noiseKernelsAvx2() ? *noiseKernelsAvx2()
                                                           : noiseKernelsSse2();
  return chosen;
}

}  // namespace mvn::engine::kernels
