// Noise kernels for every x86-64 processor (4 lanes).
#define NOISE_ISA sse2
#define NOISE_ISA_NAME "sse2"
#define LANES 4
#include "kernels/noise_impl.h"
