// The query commands: each finds its node by name and hands one getter's value to Maya as the result.
// They keep no state; being undoable, each call leaves a no-op entry on the undo queue.
#pragma once

#include "commands/commandarguments.h"
#include "nodes/graphnode.h"
#include "nodes/nodelookup.h"
#include "nodes/outputnode.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// morvaneNode* commands without index: node.
template <typename T, T (Nodes::GraphNode::*Getter)() const>
class CmdTextureAcquireBaseValue : public MPxCommand {
public:
  // Maya calls this for each use of the command and owns the object it returns. The class name
  // without arguments means this very instance, Getter included.
  static void* creator() { return new CmdTextureAcquireBaseValue; }
  ~CmdTextureAcquireBaseValue() override = default;

  MStatus doIt(const MArgList& argumentList) override {
    // syntax() yields the syntax registered beside the creator, which the parser needs to sort the
    // arguments. No status is requested here; the reads below decide whether the call goes on.
    const MArgDatabase arguments(syntax(), argumentList);
    MString name;
    if (!readString(arguments, 0, name)) return MStatus::kFailure;
    // The node is looked up on each call and the pointer is not kept, since the node can be
    // renamed or deleted between two calls.
    const Nodes::GraphNode* node = Nodes::findGraphNode(name);
    if (node == nullptr) return MStatus::kFailure;
    // T selects the setResult overload, and with it the type the script receives.
    setResult((node->*Getter)());
    return MStatus::kSuccess;
  }
  // Returning true makes Maya keep this object on the undo queue after doIt. Undo and redo are not
  // overridden, so they fall to MPxCommand.
  bool isUndoable() const override { return true; }
};

// morvaneNode* commands with one index: node, index.
template <typename T, T (Nodes::GraphNode::*Getter)(unsigned int) const>
class CmdTextureAcquireValue : public MPxCommand {
public:
  static void* creator() { return new CmdTextureAcquireValue; }
  ~CmdTextureAcquireValue() override = default;

  // The index goes to Getter without being compared with a count, so a getter used here has to
  // cope with an index past the end.
  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(syntax(), argumentList);
    MString name;
    unsigned int index = 0;
    const bool nameRead = readString(arguments, 0, name);
    const bool indexRead = readIndex(arguments, 1, index);
    // Both reads have run by now, even when the name could not be read; the lookup needs both to
    // have succeeded.
    if (!nameRead || !indexRead) return MStatus::kFailure;
    const Nodes::GraphNode* node = Nodes::findGraphNode(name);
    if (node == nullptr) return MStatus::kFailure;
    setResult((node->*Getter)(index));
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

// morvaneNode* commands with two indices: node, index, sub-index.
template <typename T, T (Nodes::GraphNode::*Getter)(unsigned int, unsigned int) const>
class CmdTextureAcquireDoubleIndex : public MPxCommand {
public:
  static void* creator() { return new CmdTextureAcquireDoubleIndex; }
  ~CmdTextureAcquireDoubleIndex() override = default;

  // The order of the arguments is the order of Getter's parameters: first the item, then the entry
  // within it, such as input 3 and its combobox entry 0.
  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(syntax(), argumentList);
    MString name;
    unsigned int index = 0;
    unsigned int subIndex = 0;
    const bool nameRead = readString(arguments, 0, name);
    const bool indexRead = readIndex(arguments, 1, index);
    const bool subIndexRead = readIndex(arguments, 2, subIndex);
    if (!nameRead || !indexRead || !subIndexRead) return MStatus::kFailure;
    const Nodes::GraphNode* node = Nodes::findGraphNode(name);
    if (node == nullptr) return MStatus::kFailure;
    setResult((node->*Getter)(index, subIndex));
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

// morvaneOutput* commands: output node.
template <typename T, T (Nodes::OutputNode::*Getter)() const>
class CmdOutputGetValue : public MPxCommand {
public:
  static void* creator() { return new CmdOutputGetValue; }
  ~CmdOutputGetValue() override = default;

  // Same path as the graph-node command without index, but Getter is a member of OutputNode, so
  // the name has to be resolved by findOutputNode.
  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(syntax(), argumentList);
    MString name;
    if (!readString(arguments, 0, name)) return MStatus::kFailure;
    const Nodes::OutputNode* node = Nodes::findOutputNode(name);
    if (node == nullptr) return MStatus::kFailure;
    setResult((node->*Getter)());
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
