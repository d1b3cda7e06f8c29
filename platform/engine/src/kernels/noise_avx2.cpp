// Noise kernels for processors with AVX2 and FMA (8 lanes); built with -mavx2 -mfma and only called
// after the processor was checked.
#define NOISE_ISA avx2
#define NOISE_ISA_NAME "avx2"
#define LANES 8
#include "kernels/noise_impl.h"
