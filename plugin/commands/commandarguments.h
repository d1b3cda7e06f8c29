// Reading the positional arguments of the node commands; each read reports its own success.
#pragma once

#include <maya/MArgDatabase.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Nodes {
class GraphNode;
}
namespace Commands {
namespace Details {

bool readString(const MArgDatabase& arguments, unsigned int position, MString& value);
// Index arguments are read as ints and taken as unsigned, so a negative index is out of range.
bool readIndex(const MArgDatabase& arguments, unsigned int position, unsigned int& value);
// The graph node that argument 0 names, or null (also when the argument does not read).
Nodes::GraphNode* readNode(const MArgDatabase& arguments);
// The same, with argument 1 read as an index; null when either does not read.
Nodes::GraphNode* readNodeAndIndex(const MArgDatabase& arguments, unsigned int& index);
MStatus statusOf(bool success);

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
