#pragma once
// Messages about one node's attributes and name.
#include <maya/MMessage.h>
#include <maya/MObject.h>

OPENMAYA_NAMESPACE_OPEN

class MPlug;

class MNodeMessage : public MMessage {
 public:
  enum AttributeMessage {
    kConnectionMade = 0x01,
    kConnectionBroken = 0x02,
    kAttributeEval = 0x04,
    kAttributeSet = 0x08,
    kAttributeLocked = 0x10,
    kAttributeUnlocked = 0x20,
    kAttributeAdded = 0x40,
    kAttributeRemoved = 0x80,
    kAttributeRenamed = 0x100,
    kAttributeKeyable = 0x200,
    kAttributeUnkeyable = 0x400,
    kIncomingDirection = 0x800,
    kAttributeArrayAdded = 0x1000,
    kAttributeArrayRemoved = 0x2000,
    kOtherPlugSet = 0x4000,
    kLast = 0x8000
  };

  typedef void (*MAttr2PlugFunction)(AttributeMessage message, MPlug& plug, MPlug& otherPlug, void* clientData);
  typedef void (*MAttrPlugFunction)(AttributeMessage message, MPlug& plug, void* clientData);

  static MCallbackId addAttributeChangedCallback(MObject& node, MAttr2PlugFunction function,
                                                 void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addNameChangedCallback(MObject& node, MNodeStringFunction function,
                                            void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addNodePreRemovalCallback(MObject& node, MMessage::MNodeFunction function,
                                               void* clientData = nullptr, MStatus* status = nullptr);
  // Before the node is deleted by a command or modifier: operations the callback adds to `modifier`
  // run before the deletion and are undone with it.
  static MCallbackId addNodeAboutToDeleteCallback(MObject& node, MMessage::MNodeModifierFunction function,
                                                  void* clientData = nullptr, MStatus* status = nullptr);
  // Each time a plug of the node becomes dirty.
  static MCallbackId addNodeDirtyPlugCallback(MObject& node, MMessage::MNodePlugFunction function,
                                              void* clientData = nullptr, MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
