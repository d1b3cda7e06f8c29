// What the parts of one graph's compilation share: the package-wide state, the graph's inputs and gui
// groups, and the name checks.
#pragma once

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
  PackageScope& package;
  std::string url;
  std::vector<InputDescription> inputs;      // the graph's own, system inputs first
  std::vector<std::pair<std::string, std::string>> groups;

  // The graph's input of that identifier, else the package's global input, else null.
  InputDescription* findInput(const std::string& identifier);
  InputDescription* findInputByUid(uint32_t uid);
  const std::string* findGroupLabel(const std::string& identifier) const;
  // A uid for an input or output: derived from the url and identifier, or given by an assembly-only
  // source in "uid".
  uint32_t assignUid(const SourceNode& element, const char* kind, const std::string& identifier);
};

// Identifiers are letters, digits and '_', not starting with a digit; assembly-only sources may also
// start them with '$' to declare system inputs themselves.
void checkIdentifier(const SourceNode& parent, const std::string& identifier, bool allowSystem);

}  // namespace mvn::mvnar
