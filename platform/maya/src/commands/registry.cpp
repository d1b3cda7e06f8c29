/*
 * Keeps command entries in a plain list, in order of registration, and looks them up by exact name
 * with a linear search.
 */
#include "commands/registry.h"

#include <algorithm>

namespace mimpl {

bool CommandRegistry::add(const CommandEntry& entry) {
  // A refused entry leaves the list unchanged, so names stay unique and remove need erase only
  // one.
  if (entry.name.empty() || !entry.creator || find(entry.name)) return false;
  mEntries.push_back(entry);
  return true;
}

bool CommandRegistry::remove(const std::string& name) {
  auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const CommandEntry& e) { return e.name == name; });
  if (it == mEntries.end()) return false;
  mEntries.erase(it);
  return true;
}

// The pointer leads into mEntries, so a later add or remove may invalidate it.
const CommandEntry* CommandRegistry::find(const std::string& name) const {
  for (auto& e : mEntries)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  for (auto& e : mEntries) out.push_back(e.name);
  return out;
}

}  // namespace mimpl
