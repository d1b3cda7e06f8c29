// Reading a whole archive for morvaneLinkerHandlePushAssemblyMemory.
#pragma once

#include <cstddef>

#include "morvane_linker.h"

namespace mvn::linker {

// Reads and checks the archive (container, assembly, description against assembly). Only when all of
// it is valid does it hand the description, the assembly and each extra file to the handle's
// callbacks 2, 3 and 5, with NUL-terminated UTF-16 entry names. Returns false, calling nothing, otherwise.
bool pushArchive(MorvaneLinkerHandle* handle, const void* data, size_t size);

}  // namespace mvn::linker
