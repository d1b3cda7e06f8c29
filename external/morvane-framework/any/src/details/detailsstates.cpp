/*
 * Maps each instance uid to its graph state and links both sides: getState plugs this object into
 * the instance, a dying instance calls notifyDeleted, and clear unplugs from those still alive.
 */
#include "details/detailsstates.h"

#include "details/detailsassert.h"
#include "morvane/framework/graph.h"

#include <algorithm>

namespace MorvaneAir {
namespace Details {

States::~States() { clear(); }

const GraphStatePtr& States::getState(GraphInstance& instance) {
  auto ite = mInstancesMap.find(instance.mInstanceId);
  if (ite == mInstancesMap.end()) {
    ite = mInstancesMap.emplace(instance.mInstanceId, Entry{makeShared<GraphState>(instance), &instance}).first;
    instance.plugState(this);
  }
  return ite->second.state;
}

const States::Entry* States::find(UInt instanceUid) const {
  auto ite = mInstancesMap.find(instanceUid);
  return ite == mInstancesMap.end() ? nullptr : &ite->second;
}

GraphStates States::graphStates() const {
  GraphStates states;
  states.reserve(mInstancesMap.size());
  for (const auto& entry : mInstancesMap) states.push_back(entry.second.state);
  std::sort(states.begin(), states.end(),
            [](const GraphStatePtr& a, const GraphStatePtr& b) { return a->mUid < b->mUid; });
  return states;
}

// Must not call unplugState: the instance is looping over its own list of plugged states while it
// makes this call, and erasing from that list would break the loop.
void States::notifyDeleted(UInt instanceUid) {
  auto ite = mInstancesMap.find(instanceUid);
  MORVANE_ASSERT(ite!=mInstancesMap.end());
  mInstancesMap.erase(ite);
}

void States::clear() {
  for (auto& entry : mInstancesMap) entry.second.instance->unplugState(this);
  mInstancesMap.clear();
}

}  // namespace Details
}  // namespace MorvaneAir
