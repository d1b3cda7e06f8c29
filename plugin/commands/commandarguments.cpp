/*
 * Turns parsed MEL arguments into the strings, indices and graph nodes that the commands work on.
 * The two node readers build on readString and readIndex, and look a node up only after every
 * argument they need has been read.
 */
#include "commands/commandarguments.h"

#include "nodes/nodelookup.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

bool readString(const MArgDatabase& arguments, unsigned int position, MString& value) {
  MStatus status;
  value = arguments.commandArgumentString(position, &status);
  return status == MStatus::kSuccess;
}

bool readIndex(const MArgDatabase& arguments, unsigned int position, unsigned int& value) {
  MStatus status;
  // The value is stored even when the read fails, so callers must test the result; with a 32-bit
  // unsigned int, -1 arrives as 4294967295.
  const int read = arguments.commandArgumentInt(position, &status);
  value = static_cast<unsigned int>(read);
  return status == MStatus::kSuccess;
}

Nodes::GraphNode* readNode(const MArgDatabase& arguments) {
  MString name;
  return readString(arguments, 0, name) ? Nodes::findGraphNode(name) : nullptr;
}

Nodes::GraphNode* readNodeAndIndex(const MArgDatabase& arguments, unsigned int& index) {
  MString name;
  const bool nameRead = readString(arguments, 0, name);
  const bool indexRead = readIndex(arguments, 1, index);
  return nameRead && indexRead ? Nodes::findGraphNode(name) : nullptr;
}

MStatus statusOf(bool success) { return success ? MStatus::kSuccess : MStatus::kFailure; }

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
