/* The two reference noises through libvips, computed and sunk into vips_avg (no file output):
 *   vips_noise fractal SIZE   eight vips_perlin octaves (cell sizes 256, 128, ... 2) summed
 *   vips_noise worley SIZE    vips_worley with cells of 64 pixels
 * Prints the throughput in Mpix/s (best of three runs). Threads: VIPS_CONCURRENCY. */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <vips/vips.h>

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static int run(const char* kind, int size, double* elapsed) {
  VipsImage* image = NULL;
  double start = seconds();
  if (strcmp(kind, "worley") == 0) {
    if (vips_worley(&image, size, size, "cell_size", 64, NULL)) return -1;
  } else {
    VipsImage* octaves[8];
    double amplitudes[8];
    for (int k = 0; k < 8; ++k) {
      if (vips_perlin(&octaves[k], size, size, "cell_size", 256 >> k, "seed", k, NULL)) return -1;
      amplitudes[k] = 1.0 / (1 << k);
    }
    VipsImage* weighted[8];
    for (int k = 0; k < 8; ++k) {
      if (vips_linear1(octaves[k], &weighted[k], amplitudes[k], 0.0, NULL)) return -1;
      g_object_unref(octaves[k]);
    }
    if (vips_sum(weighted, &image, 8, NULL)) return -1;
    for (int k = 0; k < 8; ++k) g_object_unref(weighted[k]);
  }
  double average;
  if (vips_avg(image, &average, NULL)) return -1;
  *elapsed = seconds() - start;
  g_object_unref(image);
  return 0;
}

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) || argc != 3) {
    fprintf(stderr, "usage: vips_noise fractal|worley SIZE\n");
    return 2;
  }
  const int size = atoi(argv[2]);
  vips_cache_set_max(0);
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    double elapsed;
    if (run(argv[1], size, &elapsed)) {
      fprintf(stderr, "%s\n", vips_error_buffer());
      return 1;
    }
    if (elapsed < best) best = elapsed;
  }
  printf("%.2f\n", (double)size * size / best / 1e6);
  vips_shutdown();
  return 0;
}
