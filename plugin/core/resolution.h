// Output resolutions: powers of two and their exponents.
#pragma once

namespace Qor {
namespace Maya {
namespace Core {

// The value as unsigned, rounded down to a power of two, at least 256.
unsigned int qorMayaConvertPowerOfTwo(int value);
// floor(log2 value); 0 for values up to 1.
unsigned int log2Floor(unsigned int value);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
