/*
 * Records graph edits through its queuing methods and applies them together, which lets a command
 * support undo and redo. The usual order is to queue, call doIt, and keep the modifier alive for
 * as long as undoIt may be needed. Queuing more after a doIt is allowed: with A done and B queued,
 * the next doIt runs only B, and undoIt then reverts B before A.
 */
#pragma once
// A queue of dependency-graph changes that doIt performs and undoIt reverts.
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>

namespace mimpl {
// Only declared here, so the destructor of MDGModifier must be defined where this type is
// complete, as the unique_ptr deletes it there.
struct ModifierState;
}

OPENMAYA_NAMESPACE_OPEN

class MTime;

class MDGModifier {
 public:
  MDGModifier();
  virtual ~MDGModifier();

  // The returned object can be passed to later queuing calls, such as connect, before doIt has
  // run.
  MObject createNode(const MTypeId& typeId, MStatus* status = nullptr);
  MObject createNode(const MString& typeName, MStatus* status = nullptr);
  MStatus deleteNode(const MObject& node);
  MStatus renameNode(const MObject& node, const MString& newName);
  MStatus connect(const MObject& sourceNode, const MObject& sourceAttribute, const MObject& destNode,
                  const MObject& destAttribute);
  MStatus connect(const MPlug& source, const MPlug& destination);
  MStatus disconnect(const MObject& sourceNode, const MObject& sourceAttribute, const MObject& destNode,
                     const MObject& destAttribute);
  MStatus disconnect(const MPlug& source, const MPlug& destination);
  MStatus addAttribute(const MObject& node, const MObject& attribute);
  MStatus removeAttribute(const MObject& node, const MObject& attribute);
  MStatus renameAttribute(const MObject& node, const MObject& attribute, const MString& shortName,
                          const MString& longName);
  MStatus newPlugValue(const MPlug& plug, const MObject& data);
  // The value type is part of the name, so newPlugValueFloat(plug, 1) converts the integer to
  // float instead of selecting an int overload.
  MStatus newPlugValueBool(const MPlug& plug, bool value);
  MStatus newPlugValueInt(const MPlug& plug, int value);
  MStatus newPlugValueShort(const MPlug& plug, short value);
  MStatus newPlugValueFloat(const MPlug& plug, float value);
  MStatus newPlugValueDouble(const MPlug& plug, double value);
  MStatus newPlugValueString(const MPlug& plug, const MString& value);
  MStatus newPlugValueMTime(const MPlug& plug, const MTime& value);
  MStatus commandToExecute(const MString& command);

  // Runs the operations queued since the last doIt, in order.
  MStatus doIt();
  // Reverts every operation done so far, latest first.
  MStatus undoIt();

 private:
  // A copy would hold the same history, and undoing through both would revert the same edits
  // twice.
  MDGModifier(const MDGModifier&) = delete;
  MDGModifier& operator=(const MDGModifier&) = delete;
  std::unique_ptr<mimpl::ModifierState> mState;
};

OPENMAYA_NAMESPACE_CLOSE
