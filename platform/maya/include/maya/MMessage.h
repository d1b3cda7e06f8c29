/*
 * Supplies what message classes such as MNodeMessage share: their registration functions take a
 * function pointer and a void* clientData and return an MCallbackId, and that id comes back here
 * for removal. Callbacks are plain function pointers, so per-registration state travels through
 * clientData.
 */
#pragma once
// Base of the message classes: callback function types and removal of callbacks.
#include <maya/MCallbackIdArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

OPENMAYA_NAMESPACE_OPEN

class MTime;
// These types appear below just as references in function types, so declarations are enough here.
class MObject;
class MPlug;
class MString;
class MStringArray;
class MObjectArray;
class MFileObject;
class MDGModifier;

class MMessage {
 public:
  // The callback must cast clientData back to the type that was registered, and the object behind
  // it must outlive the registration.
  typedef void (*MBasicFunction)(void* clientData);
  typedef void (*MElapsedTimeFunction)(float elapsedTime, float lastTime, void* clientData);
  // The callback returns void, so it gives its answer by writing through retCode.
  typedef void (*MCheckFunction)(bool* retCode, void* clientData);
  typedef void (*MCheckFileFunction)(bool* retCode, MFileObject& file, void* clientData);
  typedef void (*MCheckPlugFunction)(bool* retCode, MPlug& plug, void* clientData);
  typedef void (*MNodeFunction)(MObject& node, void* clientData);
  typedef void (*MNodeStringFunction)(MObject& node, const MString& text, void* clientData);
  typedef void (*MNodeStringBoolFunction)(MObject& node, const MString& text, bool flag, void* clientData);
  typedef void (*MNodePlugFunction)(MObject& node, MPlug& plug, void* clientData);
  typedef void (*MNodeModifierFunction)(MObject& node, MDGModifier& modifier, void* clientData);
  typedef void (*MObjArray)(MObjectArray& objects, void* clientData);
  typedef void (*MPlugFunction)(MPlug& sourcePlug, MPlug& destinationPlug, bool made, void* clientData);
  typedef void (*MStateFunction)(bool state, void* clientData);
  typedef void (*MStringFunction)(const MString& text, void* clientData);
  typedef void (*MTwoStringFunction)(const MString& text1, const MString& text2, void* clientData);
  typedef void (*MThreeStringFunction)(const MString& text1, const MString& text2, const MString& text3,
                                       void* clientData);
  typedef void (*MStringArrayFunction)(const MStringArray& texts, void* clientData);
  typedef void (*MStringIndexFunction)(const MString& text, unsigned int index, void* clientData);
  typedef void (*MStringIntBoolIntFunction)(const MString& text, unsigned int index, bool flag, unsigned int type,
                                            void* clientData);
  typedef void (*MTimeFunction)(MTime& time, void* clientData);

  // Takes the id the registering call returned, so the owner of a callback must keep that id until
  // removal.
  static MStatus removeCallback(MCallbackId id);
  static MStatus removeCallbacks(MCallbackIdArray& ids);
  static MCallbackId currentCallbackId(MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
