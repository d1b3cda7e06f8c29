/*
 * Registers functions to be called on graph events. Each registration returns an MCallbackId,
 * which the caller must keep in order to remove the callback later.
 */
#pragma once
// Messages about the dependency graph as a whole: time changes, node creation and removal.
#include <maya/MMessage.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MDGMessage : public MMessage {
 public:
  // `clientData` is a raw pointer, so the caller still owns the object and must keep it alive
  // while the callback is registered.
  static MCallbackId addTimeChangeCallback(MMessage::MTimeFunction function, void* clientData = nullptr,
                                           MStatus* status = nullptr);
  // The default type is the base of all node types, so leaving it out watches every node.
  static MCallbackId addNodeAddedCallback(MMessage::MNodeFunction function,
                                          const MString& nodeType = "dependNode", void* clientData = nullptr,
                                          MStatus* status = nullptr);
  static MCallbackId addNodeRemovedCallback(MMessage::MNodeFunction function,
                                            const MString& nodeType = "dependNode", void* clientData = nullptr,
                                            MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
