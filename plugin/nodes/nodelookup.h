// Finding the plug-in's nodes by name, as the MEL commands receive them.
#pragma once

#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace Qor {
namespace Maya {
namespace Nodes {

class GraphNode;
class OutputNode;

// The first dependency node of that type id among the objects the name (or pattern) selects, or null.
MPxNode* findUserNodeByType(const MString& name, const MTypeId& typeId);
GraphNode* findGraphNode(const MString& name);
OutputNode* findOutputNode(const MString& name);

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
