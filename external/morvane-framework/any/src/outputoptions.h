// Output options pass: format fallbacks and mipmap counts of image outputs.
#pragma once

#include "morvane/framework/package.h"

namespace MorvaneAir {

// Replacement of an engine pixel-format code under an allowed-class mask; codes in no class, codes of
// an allowed class and classes without an allowed fallback keep their format.
int allowedFormat(int format, std::uint32_t allowedFormats);

void applyOutputOptions(PackageDesc::Graphs& graphs, const OutputOptions& options);

}  // namespace MorvaneAir
