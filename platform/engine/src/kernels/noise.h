// Vectorised noise generators. Each fills rows [y0, y1) of a width x height single-channel image
// (`out` points at row 0) and tiles seamlessly: every lattice is periodic over the image.
#pragma once

#include <cstdint>

namespace mvn::engine::kernels {

constexpr int MaxOctaves = 12;

struct PerlinOctave {
  int periods = 1;         // lattice cells across the image, in x and in y
  uint32_t seed = 0;
  float amplitude = 1.f;
};

// A sum of Perlin octaves mapped to [0,1]: 0.5 + scale * sum(amplitude * noise).
struct FractalParams {
  int width = 1, height = 1;
  int octaveCount = 1;
  PerlinOctave octaves[MaxOctaves];
  float scale = 0.5f;
};

enum class CellularMode : int { F1 = 0, F2 = 1, Borders = 2, CellValue = 3 };
enum class CellularMetric : int { Euclidean = 0, Manhattan = 1, Chebyshev = 2 };

struct CellularParams {
  int width = 1, height = 1;
  int cells = 1;           // cells across the image, in x and in y
  uint32_t seed = 0;
  CellularMode mode = CellularMode::F1;
  CellularMetric metric = CellularMetric::Euclidean;
  float jitter = 1.f;      // 0: points at cell centres, 1: anywhere in the cell
};

struct NoiseKernels {
  const char* instructionSet;
  void (*fractalRows)(const FractalParams& params, float* out, int y0, int y1);
  void (*cellularRows)(const CellularParams& params, float* out, int y0, int y1);
};

// The fastest implementation the processor runs (AVX-512F, else AVX2, both with FMA; otherwise SSE2).
// They differ only in rounding: the wider ones fuse multiplies and adds.
const NoiseKernels& noiseKernels();
// Every implementation this processor can run, for tests and benchmarks.
const NoiseKernels& noiseKernelsSse2();
const NoiseKernels* noiseKernelsAvx2();    // null when the processor lacks AVX2 or FMA
const NoiseKernels* noiseKernelsAvx512();  // null when the processor lacks AVX-512F or FMA

// The lattice hash shared by the vector kernels and scalar generators.
inline uint32_t latticeHash(uint32_t ix, uint32_t iy, uint32_t seed) {
  uint32_t h = (ix * 0x27D4EB2Du) ^ (iy * 0x165667B1u + seed);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

}  // namespace mvn::engine::kernels
