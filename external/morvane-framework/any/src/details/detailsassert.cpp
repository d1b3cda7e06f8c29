/*
 * Reports a failed internal check on stderr as file, line and condition, flushes it so the message
 * is out, then aborts.
 */
#include "details/detailsassert.h"

#include <cstdio>
#include <cstdlib>

namespace MorvaneAir {
namespace Details {

void assertionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Details
}  // namespace MorvaneAir
