/*
 * Keeps values that replace what readValue returns for chosen plugs, in one map shared by all
 * PlugOverrides objects, each of which removes its plugs when destroyed.
 */
#include "dg/plugoverride.h"

#include "dg/evaluation.h"

#include <algorithm>
#include <map>

namespace mimpl {

namespace {
std::map<std::pair<Node*, Path>, Value>& overrides() {
  static std::map<std::pair<Node*, Path>, Value> values;
  return values;
}
}  // namespace

const Value* findPlugOverride(const PlugAddr& plug) {
  auto& all = overrides();
  // Plug reads pass through here, so an empty map skips building the key.
  if (all.empty()) return nullptr;
  auto it = all.find({plug.node, plug.path});
  return it == all.end() ? nullptr : &it->second;
}

void PlugOverrides::set(const PlugAddr& plug, const Value& value) {
  overrides()[{plug.node, plug.path}] = value;
  if (std::find(mPlugs.begin(), mPlugs.end(), plug) == mPlugs.end()) mPlugs.push_back(plug);
  // The plug itself needs no dirtying, since readValue checks overrides first.
  dirtyDependents(plug);
}

PlugOverrides::~PlugOverrides() {
  for (auto& plug : mPlugs) {
    overrides().erase({plug.node, plug.path});
    dirtyDependents(plug);
  }
}

}  // namespace mimpl
