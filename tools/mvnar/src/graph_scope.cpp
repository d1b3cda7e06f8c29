/*
 * Holds the inputs and groups of one graph with indexes for looking them up, and settles uids and
 * identifier rules. The indexes store positions, not pointers, so they stay right when the vectors
 * grow and move. Input lookups try the graph first and then the package's global inputs.
 */
#include "graph_scope.h"

#include <cctype>

namespace mvn::mvnar {

void GraphScope::addInput(InputDescription input) {
  // The size before the push is the new input's position, so the indexes are filled first. emplace
  // keeps an existing entry, so a repeated identifier would still find the earlier input;
  // compileGraph checks for that beforehand.
  inputByIdentifier_.emplace(input.identifier, inputs.size());
  inputByUid_.emplace(input.uid, inputs.size());
  inputs.push_back(std::move(input));
}

void GraphScope::addGroup(std::string identifier, std::string label) {
  groupByIdentifier_.emplace(identifier, groups.size());
  groups.emplace_back(std::move(identifier), std::move(label));
}

InputDescription* GraphScope::findInput(const std::string& identifier) {
  auto found = inputByIdentifier_.find(identifier);
  if (found != inputByIdentifier_.end()) return &inputs[found->second];
  for (auto& in : package.globals)
    if (in.identifier == identifier) return &in;
  return nullptr;
}

InputDescription* GraphScope::findInputByUid(uint32_t uid) {
  auto found = inputByUid_.find(uid);
  if (found != inputByUid_.end()) return &inputs[found->second];
  for (auto& in : package.globals)
    if (in.uid == uid) return &in;
  return nullptr;
}

const std::string* GraphScope::findGroupLabel(const std::string& identifier) const {
  auto found = groupByIdentifier_.find(identifier);
  return found == groupByIdentifier_.end() ? nullptr : &groups[found->second].second;
}

uint32_t GraphScope::assignUid(const SourceNode& element, const char* kind, const std::string& identifier) {
  // The kind keeps an input and an output apart when both have the same identifier.
  if (!package.assemblyOnly) return package.uids.derive(url + "\x1f" + kind + "\x1f" + identifier);
  SourceNode uid = element.member("uid");
  uint32_t value = uid.uint32();
  // Claims are kept in the package scope, so a uid used by another graph is refused as well.
  if (!package.uids.claim(value)) uid.fail("uid " + std::to_string(value) + " is 0 or already used in the package");
  return value;
}

void checkIdentifier(const SourceNode& parent, const std::string& identifier, bool allowSystem) {
  bool ok = !identifier.empty();
  for (size_t k = 0; ok && k < identifier.size(); ++k) {
    // isalnum and isdigit are undefined for negative values, which a plain char may give for
    // non-ASCII bytes.
    unsigned char c = static_cast<unsigned char>(identifier[k]);
    // With allowSystem "$size" passes, but "$" alone and "a$" do not.
    ok = std::isalnum(c) || c == '_' || (k == 0 && c == '$' && allowSystem && identifier.size() > 1);
    if (k == 0 && std::isdigit(c)) ok = false;
  }
  if (!ok)
    parent.failKey(identifier, "'" + identifier + "' is not an identifier (letters, digits and '_', not starting "
                               "with a digit)");
}

}  // namespace mvn::mvnar
