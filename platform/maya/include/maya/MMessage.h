#pragma once
// Base of the message classes: callback function types and removal of callbacks.
#include <maya/MCallbackIdArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

OPENMAYA_NAMESPACE_OPEN

class MTime;
class MObject;
class MPlug;

class MMessage {
 public:
  typedef void (*MBasicFunction)(void* clientData);
  typedef void (*MTimeFunction)(MTime& time, void* clientData);
  typedef void (*MNodeFunction)(MObject& node, void* clientData);
  typedef void (*MStringFunction)(const MString& text, void* clientData);

  static MStatus removeCallback(MCallbackId id);
  static MStatus removeCallbacks(MCallbackIdArray& ids);
  static MCallbackId currentCallbackId(MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
