/*
 * Rounds sizes down to powers of two by counting right shifts.
 */
#include "core/resolution.h"

namespace Qor {
namespace Maya {
namespace Core {

unsigned int log2Floor(unsigned int value) {
  unsigned int exponent = 0;
  while (value > 1) {
    value >>= 1;
    ++exponent;
  }
  return exponent;
}

unsigned int qorMayaConvertPowerOfTwo(int value) {
  const unsigned int exponent = log2Floor(static_cast<unsigned int>(value));
  // 1500 gives exponent 10, so 1024; 100 gives 6, raised to 8, so 256.
  return 1u << (exponent < 8 ? 8 : exponent);
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
