// Whole-file reading, and writing that never leaves a partial file behind.
#pragma once

#include <string>

namespace mvn::mvnar {

bool readFile(const std::string& path, std::string& data, std::string& error);
// Writes to a temporary file beside `path` and renames it over `path` only when everything was written.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);
// The folder part of a path ("." when there is none).
std::string directoryOf(const std::string& path);

}  // namespace mvn::mvnar
