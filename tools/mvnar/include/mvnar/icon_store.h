// The image files that a package's archive carries (graph icons), read relative to the source file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mvn/asm/container.h"
#include "mvnar/source_document.h"

namespace mvn::mvnar {

// Why `name` cannot name an extra file of an archive, or "" when it can: it must not be empty, name a
// folder, take the name of the description or the assembly, or hold control characters.
std::string extraFileNameFault(const std::string& name);

class IconStore {
 public:
  explicit IconStore(std::string sourceDirectory) : sourceDirectory_(std::move(sourceDirectory)) {}
  // Reads the PNG file that the node names (a relative path ending in ".png") and returns its path in
  // the archive, "icons/" + file name. The same file may serve several graphs; two different files
  // with one name fail, as do a missing file and one that is not a PNG image.
  std::string add(const SourceNode& path);
  // Stores a file under a given archive name (assembly-only sources' "files"), which must pass
  // extraFileNameFault.
  void addAs(const std::string& archiveName, const SourceNode& path);
  std::vector<asm_::ArchiveFile> files() const;  // ordered by archive name

 private:
  std::string read(const SourceNode& path, bool requirePng) const;

  std::string sourceDirectory_;
  std::map<std::string, std::string> files_;
};

}  // namespace mvn::mvnar
