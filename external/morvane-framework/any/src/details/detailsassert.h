// Fatal assertion for internal invariants: prints the condition text and its source location, then aborts.
#pragma once

namespace MorvaneAir {
namespace Details {
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);
}
}  // namespace MorvaneAir

#define MORVANE_ASSERT(condition) \
  ((condition) ? (void)0 : ::MorvaneAir::Details::assertionFailed(#condition, __FILE__, __LINE__))
