/*
 * Remembers a changed graph by node name and instance id rather than by pointer, and looks both up
 * again before each undo or redo step.
 */
#include "commands/keptgraph.h"

#include "nodes/graphnode.h"
#include "nodes/nodelookup.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

namespace {

MorvaneAir::UInt currentInstance(const Nodes::GraphNode& node) {
  const MorvaneAir::GraphInstance* graph = node.currentGraph();
  // 0 stands for no graph, so a node kept without one matches later only while it still has none.
  return graph != nullptr ? graph->mInstanceId : 0;
}

}  // namespace

void KeptGraph::keep(const Nodes::GraphNode& node) {
  mNodeName = node.name();
  mGraphInstance = currentInstance(node);
  mInEffect = true;
}

Nodes::GraphNode* KeptGraph::nodeFor(bool undoing) const {
  if (mInEffect != undoing) return nullptr;
  Nodes::GraphNode* node = Nodes::findGraphNode(mNodeName);
  return node != nullptr && currentInstance(*node) == mGraphInstance ? node : nullptr;
}

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
