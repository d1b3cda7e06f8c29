// What the parts of one graph's compilation share: the package-wide state, the graph's inputs and gui
// groups, and the name checks.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mvnar/icon_store.h"
#include "mvnar/package_model.h"
#include "mvnar/source_document.h"
#include "mvnar/uid_allocator.h"

namespace mvn::mvnar {

struct PackageScope {
  bool assemblyOnly;                         // uids come from the source; nothing is added
  UidAllocator uids;
  std::vector<InputDescription> globals;     // empty for assembly-only sources
  IconStore icons;
};

struct GraphScope {
  GraphScope(PackageScope& package, std::string url) : package(package), url(std::move(url)) {}

  PackageScope& package;
  std::string url;
  std::vector<InputDescription> inputs;      // the graph's own, system inputs first
  std::vector<std::pair<std::string, std::string>> groups;

  // Appends to `inputs` and `groups`, keeping the indexes that the finds below use, so that a graph of
  // n inputs or groups compiles in n log n.
  void addInput(InputDescription input);
  void addGroup(std::string identifier, std::string label);
  // The graph's input of that identifier, else the package's global input, else null. Valid until the
  // next addInput.
  InputDescription* findInput(const std::string& identifier);
  InputDescription* findInputByUid(uint32_t uid);
  const std::string* findGroupLabel(const std::string& identifier) const;
  // A uid for an input or output: derived from the url and identifier, or given by an assembly-only
  // source in "uid".
  uint32_t assignUid(const SourceNode& element, const char* kind, const std::string& identifier);

 private:
  std::map<std::string, size_t> inputByIdentifier_;
  std::map<uint32_t, size_t> inputByUid_;
  std::map<std::string, size_t> groupByIdentifier_;
};

// Identifiers are letters, digits and '_', not starting with a digit; assembly-only sources may also
// start them with '$' to declare system inputs themselves.
void checkIdentifier(const SourceNode& parent, const std::string& identifier, bool allowSystem);

}  // namespace mvn::mvnar
