// UTF-8 to UTF-16 conversion of archive paths.
#pragma once

#include "morvane/framework/callbacks.h"

namespace MorvaneAir {

// Malformed sequences become U+FFFD; code points above U+FFFF become surrogate pairs.
u16string utf8ToUtf16(const char* text);

}  // namespace MorvaneAir
