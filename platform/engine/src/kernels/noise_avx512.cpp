// Noise kernels for processors with AVX-512F (16 lanes); built with -mavx512f -mfma and only called
// after the processor was checked.
#define NOISE_ISA avx512
#define NOISE_ISA_NAME "avx512"
#define LANES 16
#include "kernels/noise_impl.h"
