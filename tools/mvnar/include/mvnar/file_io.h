// Bounded whole-file reading, and writing that never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <string>

namespace mvn::mvnar {

// Limits of the files the tool reads: graph sources and descriptions, and archives (their entries may
// hold 256 MiB in total, plus the container's own headers).
constexpr uint64_t MaxSourceFileBytes = 64ull << 20;
constexpr uint64_t MaxArchiveFileBytes = (256ull + 16) << 20;

// Reads at most `maxBytes`: a larger file (or a device or pipe that delivers more) fails as too large
// before anything more is read; folders fail too.
bool readFile(const std::string& path, std::string& data, std::string& error, uint64_t maxBytes);
// Writes to a temporary file created exclusively beside `path` (so no file or link already standing
// there is followed), with the mode of the file it replaces or the umask's default for a new one, and
// renames it over `path` only when everything was written.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);
// The folder part of a path ("." when there is none).
std::string directoryOf(const std::string& path);

}  // namespace mvn::mvnar
