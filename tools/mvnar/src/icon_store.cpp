/*
 * Gathers files from the source's folder under the names they will have in the archive. Both ways
 * of adding a file go through read, which checks the path, the size and, for icons, the PNG
 * format. Faults are reported on the source node that holds the path. The stored bytes are handed
 * out by files as copies.
 */
#include "mvnar/icon_store.h"

#include <unistd.h>

#include <sstream>

#include "mvnar/file_io.h"

namespace mvn::mvnar {

namespace {

// The comparison is strict: a text equal to the suffix does not count, so the path ".png" is
// refused as an icon.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Relative paths inside the source's folder only: no absolute path, no "..", no empty component.
bool isSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "..") return false;
  // getline yields no empty last part for "a/", so a trailing slash needs its own check, while
  // "a//b" is caught in the loop.
  return path.back() != '/';
}

}  // namespace

// Returns the reason a name cannot be used, or an empty string when it can. The two entry names
// are reserved because the archive's own description and assembly use them.
std::string extraFileNameFault(const std::string& name) {
  if (name.empty()) return "an archive file needs a name";
  if (name.back() == '/') return "'" + name + "' names a folder, not a file";
  if (name == asm_::DescriptionEntryName || name == asm_::AssemblyEntryName)
    return "'" + name + "' is the name of the archive's " +
           (name == asm_::DescriptionEntryName ? "description" : "assembly");
  // The unsigned type keeps UTF-8 bytes from 0x80 up from comparing as negative and being taken
  // for control characters.
  for (unsigned char c : name)
    if (c < 0x20) return "an archive file name cannot hold control characters";
  return "";
}

std::string IconStore::read(const SourceNode& path, bool requirePng) const {
  std::string relative = path.string();
  if (!isSafeRelativePath(relative)) path.fail("'" + relative + "' is not a relative path inside the source's folder");
  if (requirePng && !endsWith(relative, ".png")) path.fail("icon '" + relative + "' is not a .png file");
  const std::string file = sourceDirectory_ + "/" + relative;
  std::string bytes, error;
  // Checked apart from reading so that a missing file is reported by the relative path written in
  // the source.
  if (::access(file.c_str(), F_OK) != 0) path.fail("missing file '" + relative + "'");
  if (!readFile(file, bytes, error, asm_::ReadLimits{}.maxEntrySize)) path.fail(error);
  static const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
  // A file shorter than the signature compares unequal, so it is refused too.
  if (requirePng && bytes.compare(0, pngSignature.size(), pngSignature) != 0)
    path.fail("icon '" + relative + "' is not a PNG image");
  return bytes;
}

std::string IconStore::add(const SourceNode& path) {
  std::string bytes = read(path, true);
  std::string relative = path.string();
  std::string name = "icons/" + relative.substr(relative.find_last_of('/') + 1);
  // Folders are dropped from the name: "a/x.png" and "b/x.png" both become "icons/x.png". Equal
  // bytes share one entry, while different bytes are a fault.
  auto [it, inserted] = files_.emplace(name, bytes);
  if (!inserted && it->second != bytes) path.fail("another icon file is already named '" + name + "'");
  return name;
}

void IconStore::addAs(const std::string& archiveName, const SourceNode& path) {
  // Unlike add, this replaces an entry already stored under the name, and accepts files that are
  // not PNG.
  files_[archiveName] = read(path, false);
}

std::vector<asm_::ArchiveFile> IconStore::files() const {
  std::vector<asm_::ArchiveFile> out;
  for (const auto& [name, data] : files_) out.push_back({name, data});
  return out;
}

}  // namespace mvn::mvnar
