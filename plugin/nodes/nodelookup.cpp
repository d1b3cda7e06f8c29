/*
 * Finds nodes through Maya's selection list, which resolves a name or pattern, and returns the
 * plug-in object behind the first node with the wanted type id. The typed lookups share that
 * search and cast its result, so null means no match.
 */
#include "nodes/nodelookup.h"

#include "nodes/graphnode.h"
#include "nodes/outputnode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MItSelectionList.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>

namespace Qor {
namespace Maya {
namespace Nodes {

MPxNode* findUserNodeByType(const MString& name, const MTypeId& typeId) {
  MSelectionList list;
  if (!list.add(name)) return nullptr;
  for (MItSelectionList item(list); !item.isDone(); item.next()) {
    MObject node;
    // Entries that yield no dependency node are passed over.
    if (!item.getDependNode(node) || node.isNull()) continue;
    MFnDependencyNode fn(node);
    if (fn.typeId() == typeId) return fn.userNode();
  }
  return nullptr;
}

GraphNode* findGraphNode(const MString& name) {
  return dynamic_cast<GraphNode*>(findUserNodeByType(name, GraphNode::id));
}

OutputNode* findOutputNode(const MString& name) {
  return dynamic_cast<OutputNode*>(findUserNodeByType(name, OutputNode::id));
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
