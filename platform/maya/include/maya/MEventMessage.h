/*
 * Registers a plain function against an event chosen by its name string and hands back an
 * MCallbackId. A misspelt name cannot be caught at compile time; getEventNames fills an array with
 * names.
 */
#pragma once
// Messages about named application events ("quitApplication", "workspaceChanged", "SelectionChanged", ...).
#include <maya/MMessage.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

OPENMAYA_NAMESPACE_OPEN

class MEventMessage : public MMessage {
 public:
  static MCallbackId addEventCallback(const MString& eventName, MMessage::MBasicFunction function,
                                      void* clientData = nullptr, MStatus* status = nullptr);
  static void getEventNames(MStringArray& names);
};

OPENMAYA_NAMESPACE_CLOSE
