/*
 * Gives the component count for a type code; other codes yield 0.
 */
#include "morvane/framework/types.h"

namespace MorvaneAir {

unsigned componentCount(unsigned type) {
  static const unsigned counts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
  return type <= 10 ? counts[type] : 0;
}

}  // namespace MorvaneAir
