/*
 * Adapts image outputs to the caller's options. Known pixel formats are grouped into eleven
 * classes, and each of the mask's low eleven bits allows one class. A format whose class is barred
 * gives way to the representative of the first allowed class in its fallback row. The pass over
 * the graphs also records on each output whether its format or mipmap count changed.
 */
#include "outputoptions.h"

namespace MorvaneAir {

namespace {

// The fallbacks are class indices in order of preference, not format codes.
struct FormatClass {
  int codes[3];  // -1 pads
  int representative;
  int fallbacks[10];
};

// A row's position is both its class number and its bit in the mask, so moving a row changes the
// meaning of the mask and of the fallback lists.
const FormatClass FormatClasses[11] = {
    {{0, 4, 8}, 0, {6, 5, 4, 2, 7, 9, 1, 3, 8, 10}},
    {{12, -1, -1}, 12, {0, 3, 8, 10, 4, 6, 5, 2, 7, 9}},
    {{16, 20, 24}, 16, {9, 7, 0, 6, 5, 4, 3, 10, 8, 1}},
    {{28, -1, -1}, 28, {10, 8, 2, 9, 7, 1, 0, 4, 6, 5}},
    {{1, -1, -1}, 1, {6, 5, 0, 2, 7, 9, 1, 3, 8, 10}},
    {{5, 9, -1}, 9, {6, 4, 0, 2, 7, 9, 1, 3, 8, 10}},
    {{13, 17, -1}, 17, {5, 4, 0, 2, 7, 9, 1, 3, 8, 10}},
    {{80, 84, 88}, 80, {9, 2, 0, 6, 5, 4, 8, 10, 3, 1}},
    {{92, -1, -1}, 92, {10, 7, 9, 3, 2, 1, 0, 4, 6, 5}},
    {{64, 68, 72}, 64, {7, 2, 0, 6, 5, 4, 10, 8, 3, 1}},
    {{76, -1, -1}, 76, {9, 8, 7, 3, 2, 1, 0, 4, 6, 5}},
};

int formatClassOf(int format) {
  for (int c = 0; c < 11; ++c)
    for (int code : FormatClasses[c].codes)
      if (code == format) return c;
  return -1;
}

bool isAllowed(int formatClass, std::uint32_t allowedFormats) { return (allowedFormats >> formatClass) & 1u; }

}  // namespace

int allowedFormat(int format, std::uint32_t allowedFormats) {
  const int formatClass = formatClassOf(format);
  if (formatClass < 0 || isAllowed(formatClass, allowedFormats)) return format;
  // With only bit 3 allowed, format 12 (class 1) passes over class 0 and takes class 3, which
  // gives 28.
  for (int fallback : FormatClasses[formatClass].fallbacks)
    if (isAllowed(fallback, allowedFormats)) return FormatClasses[fallback].representative;
  return format;
}

void applyOutputOptions(PackageDesc::Graphs& graphs, const OutputOptions& options) {
  for (GraphDesc& graph : graphs) {
    for (OutputDesc& output : graph.mOutputs) {
      if (output.mType != MorvaneIOType_Image) {
        output.mOptionsChanged = false;
        continue;
      }
      const int oldFormat = output.mFormat;
      const UInt oldMipmapCount = output.mMipmapCount;
      output.mFormat = allowedFormat(output.mFormat, options.mAllowedFormats);
      // 0 keeps the parsed count, 2 sets it to 1, and any other value sets it to 0.
      if (options.mMipmap != 0) output.mMipmapCount = options.mMipmap == 2 ? 1 : 0;
      output.mOptionsChanged = output.mFormat != oldFormat || output.mMipmapCount != oldMipmapCount;
    }
  }
}

}  // namespace MorvaneAir
