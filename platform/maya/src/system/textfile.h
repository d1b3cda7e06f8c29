#pragma once
// Reading whole text files (scripts, scenes) with a size limit, so that a device such as /dev/zero
// or a runaway file ends in an error instead of exhausting memory.
#include <cstddef>
#include <cstdio>
#include <string>

namespace mimpl {

// Scripts and scenes larger than this are refused: their syntax trees would take many times as much.
constexpr size_t kMaxTextFileBytes = size_t(256) << 20;

// Reads the file at `path` ("-" is not special); false with `error` ("Cannot open ...", "... is too
// large") when it cannot be read whole within `limit` bytes.
bool readTextFile(const std::string& path, std::string& text, std::string& error,
                  size_t limit = kMaxTextFileBytes);
// The same for an open stream such as standard input.
bool readTextStream(std::FILE* stream, const std::string& name, std::string& text, std::string& error,
                    size_t limit = kMaxTextFileBytes);

}  // namespace mimpl
