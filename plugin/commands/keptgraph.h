// The graph node and graph instance an undoable command changed, and whether that change is in effect:
// undo and redo run their step through it.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

#include "morvane/framework/types.h"

namespace Qor {
namespace Maya {
namespace Nodes {
class GraphNode;
}
namespace Commands {
namespace Details {

class KeptGraph {
public:
  // Remembers the node's name and its current graph instance (none when it has no graph), with the
  // command's change in effect.
  void keep(const Nodes::GraphNode& node);

  // Runs action (bool (Nodes::GraphNode&)) on the node for an undo (undoing true) or redo step and
  // records the step when action succeeds. Fails without running it when the step cannot apply (see
  // nodeFor).
  template <typename Action> MStatus step(bool undoing, Action&& action) {
    Nodes::GraphNode* node = nodeFor(undoing);
    if (node == nullptr || !action(*node)) return MStatus::kFailure;
    mInEffect = !undoing;
    return MStatus::kSuccess;
  }

private:
  // The graph node of that name now, or null when there is none, when its current graph is no longer the
  // instance kept, or when the change is not as the step needs it (in effect for undo, undone for redo).
  // Switching graphs and loading or reloading an archive are not undoable, so undo can come back to a
  // node showing another graph, and it must not change what the command never touched; and Maya moves
  // a failed step to the other queue, so the next undo or redo must not repeat one that never ran.
  Nodes::GraphNode* nodeFor(bool undoing) const;

  MString mNodeName;
  // Graph instance ids are unique in the process and never 0, so a reloaded graph is another one.
  MorvaneAir::UInt mGraphInstance = 0;
  bool mInEffect = false;
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
