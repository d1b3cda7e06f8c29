// The archive container: a ZIP file holding exactly one description XML (root element
// "mvndescription"), exactly one assembly and any further files (icons).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvn::asm_ {

// Names the packer gives the two mandatory entries. The reader recognises the description by its root
// element and the assembly by its magic, whatever their names.
constexpr const char* DescriptionEntryName = "description.xml";
constexpr const char* AssemblyEntryName = "package.mvnasm";

struct ArchiveFile {
  std::string name;                    // path inside the archive, UTF-8
  std::string data;
};

struct Archive {
  ArchiveFile description;
  ArchiveFile assembly;
  std::vector<ArchiveFile> extras;     // in archive order
};

struct ReadLimits {
  uint64_t maxEntrySize = 64ull << 20;   // uncompressed bytes of one entry
  uint64_t maxTotalSize = 256ull << 20;  // uncompressed bytes of all entries
  uint64_t maxEntries = 4096;
};

// Writes the archive deterministically (fixed entry order and timestamps, no extra fields): the same
// archive gives the same bytes. Returns an empty string when it cannot be written (two entries with one
// name, an empty name).
std::string writeArchive(const Archive& archive);
// Reads and checks the container: a readable ZIP, no encrypted entry, no duplicate names, within the
// limits, exactly one description and one assembly. Does not decode the assembly.
bool readArchive(const void* data, size_t size, Archive& out, std::string& error,
                 const ReadLimits& limits = ReadLimits{});
// What readArchive does once every entry is inflated: finds the description (by its root element) and
// the assembly (by its magic) among the files, in order; false unless there is exactly one of each.
// Also the fuzzing entry past the ZIP layer, whose checksums mutated archives never pass.
bool sortArchiveEntries(std::vector<ArchiveFile> files, Archive& out, std::string& error);

}  // namespace mvn::asm_
