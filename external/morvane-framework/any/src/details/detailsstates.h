// The renderer's map from graph instances to their graph states; plugged into every instance it tracks
// so that a dying instance drops its entry.
#pragma once

#include "details/detailsgraphstate.h"
#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

#include <memory>

namespace MorvaneAir {

class GraphInstance;

namespace Details {

class States {
public:
  struct Entry {
    GraphStatePtr state;
    GraphInstance* instance;
  };
  using InstancesMap = map<UInt, Entry>;

  States() = default;
  ~States();
  States(const States&) = delete;
  States& operator=(const States&) = delete;

  // The instance's graph state, created (and these states plugged into the instance) on first use.
  const GraphStatePtr& getState(GraphInstance& instance);
  // The entry of an instance uid, or null.
  const Entry* find(UInt instanceUid) const;
  // Every graph state, sorted by graph-state uid.
  GraphStates graphStates() const;
  // Called by a dying graph instance: drops its entry.
  void notifyDeleted(UInt instanceUid);
  // Unplugs from every known instance and drops all entries.
  void clear();

  InstancesMap mInstancesMap;
};

}  // namespace Details
}  // namespace MorvaneAir
