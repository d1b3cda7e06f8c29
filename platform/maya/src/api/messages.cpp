// The message classes: registration of callbacks with the registry.
#include "dg/node.h"
#include "system/session.h"

#include <maya/MDGMessage.h>
#include <maya/MEventMessage.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MSceneMessage.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Last step of every registration here. A callback without a function is refused with id 0, so the
// registry only receives entries it can call.
MCallbackId add(mimpl::Callback c, MStatus* status) {
  if (!c.function) {
    if (status) *status = MStatus::kInvalidParameter;
    return 0;
  }
  if (status) *status = MStatus::kSuccess;
  return mimpl::Session::get().callbacks.add(c);
}
// Erases the signature of a callback so that functions of different types fit in the one function
// field of mimpl::Callback. The kind stored beside it tells which signature it had: the pointer
// must be cast back to exactly that type before it is called, since calling through another type
// is undefined behaviour.
template <class F>
void (*generic(F f))() {
  return reinterpret_cast<void (*)()>(f);
}

// A callback on one node; fails for an object that is not a node.
MCallbackId addNodeCallback(mimpl::CallbackKind kind, MObject& node, void (*function)(), void* clientData,
                            MStatus* status) {
  // The cast gives null for an empty object as well as for one that is not a node, so both are
  // refused.
  auto* n = dynamic_cast<mimpl::Node*>(node.impl().get());
  if (!n) {
    if (status) *status = MStatus::kInvalidParameter;
    return 0;
  }
  mimpl::Callback c;
  c.kind = kind;
  c.function = function;
  c.clientData = clientData;
  c.node = n;
  return add(c, status);
}
}  // namespace

// An id that the registry does not accept for removal is reported as kInvalidParameter.
MStatus MMessage::removeCallback(MCallbackId id) {
  return mimpl::Session::get().callbacks.remove(id) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
MStatus MMessage::removeCallbacks(MCallbackIdArray& ids) {
  bool ok = true;
  // remove stands before ok in the condition so that it runs for each id even after a failure.
  // With ids 5, 99 and 7, where 99 is unknown, 7 is still removed and the call returns
  // kInvalidParameter. Swapping the operands would stop the removals at the first bad id. The
  // array itself keeps its ids.
  for (unsigned int i = 0; i < ids.length(); ++i) ok = mimpl::Session::get().callbacks.remove(ids[i]) && ok;
  return ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
// Passes on what the registry holds as the current callback; the status is success in every case.
MCallbackId MMessage::currentCallbackId(MStatus* status) {
  if (status) *status = MStatus::kSuccess;
  return mimpl::Session::get().callbacks.current();
}

// A null function is passed on as null, not cast, so that the check in add refuses it. The other
// registrations follow the same pattern.
MCallbackId MNodeMessage::addAttributeChangedCallback(MObject& node, MAttr2PlugFunction function, void* clientData,
                                                      MStatus* status) {
  return addNodeCallback(mimpl::CallbackKind::AttributeChanged, node, function ? generic(function) : nullptr,
                         clientData, status);
}

// Unlike the other node registrations, this one does not go through addNodeCallback, so an object
// that is not a node does not make it fail.
MCallbackId MNodeMessage::addNameChangedCallback(MObject& node, MNodeStringFunction function, void* clientData,
                                                 MStatus* status) {
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::NameChanged;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  // Stays null when the object is empty or is not a node, and the callback is registered that way.
  c.node = dynamic_cast<mimpl::Node*>(node.impl().get());
  return add(c, status);
}

MCallbackId MNodeMessage::addNodePreRemovalCallback(MObject& node, MMessage::MNodeFunction function, void* clientData,
                                                    MStatus* status) {
  return addNodeCallback(mimpl::CallbackKind::NodePreRemoval, node, function ? generic(function) : nullptr,
                         clientData, status);
}

MCallbackId MNodeMessage::addNodeAboutToDeleteCallback(MObject& node, MMessage::MNodeModifierFunction function,
                                                       void* clientData, MStatus* status) {
  return addNodeCallback(mimpl::CallbackKind::NodeAboutToDelete, node, function ? generic(function) : nullptr,
                         clientData, status);
}

MCallbackId MNodeMessage::addNodeDirtyPlugCallback(MObject& node, MMessage::MNodePlugFunction function,
                                                   void* clientData, MStatus* status) {
  return addNodeCallback(mimpl::CallbackKind::NodeDirtyPlug, node, function ? generic(function) : nullptr,
                         clientData, status);
}

// Concerns no node and no name, so only the kind, the function and the client data are filled in.
MCallbackId MDGMessage::addTimeChangeCallback(MMessage::MTimeFunction function, void* clientData, MStatus* status) {
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::TimeChange;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  return add(c, status);
}

MCallbackId MDGMessage::addNodeAddedCallback(MMessage::MNodeFunction function, const MString& nodeType,
                                             void* clientData, MStatus* status) {
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::NodeAdded;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  // The name field carries the node type for this kind of callback and for NodeRemoved, but the
  // event name for Event callbacks. The node type is not checked here, so a misspelt one is
  // registered without an error.
  c.name = nodeType.asChar();
  return add(c, status);
}

MCallbackId MDGMessage::addNodeRemovedCallback(MMessage::MNodeFunction function, const MString& nodeType,
                                               void* clientData, MStatus* status) {
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::NodeRemoved;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  c.name = nodeType.asChar();
  return add(c, status);
}

// The event name must be one that the registry lists, the same list getEventNames returns. An
// unknown name gives id 0 and kInvalidParameter before any callback is built.
MCallbackId MEventMessage::addEventCallback(const MString& eventName, MMessage::MBasicFunction function,
                                            void* clientData, MStatus* status) {
  std::vector<std::string> names = mimpl::Session::get().callbacks.eventNames();
  bool known = false;
  // The comparison is exact, including upper and lower case.
  for (auto& n : names) known |= n == eventName.asChar();
  if (!known) {
    if (status) *status = MStatus::kInvalidParameter;
    return 0;
  }
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::Event;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  c.name = eventName.asChar();
  return add(c, status);
}

void MEventMessage::getEventNames(MStringArray& names) {
  // Whatever the caller had in the array is dropped, so the result holds just the registry's
  // names.
  names.clear();
  for (auto& n : mimpl::Session::get().callbacks.eventNames()) names.append(MString(n.c_str()));
}

MCallbackId MSceneMessage::addCallback(Message message, MMessage::MBasicFunction function, void* clientData,
                                       MStatus* status) {
  // Accepts kSceneUpdate itself but not kLast. This relies on kSceneUpdate being the lowest
  // message value, so a new message has to go between the two to be accepted.
  if (message < kSceneUpdate || message >= kLast) {
    if (status) *status = MStatus::kInvalidParameter;
    return 0;
  }
  mimpl::Callback c;
  c.kind = mimpl::CallbackKind::Scene;
  c.function = function ? generic(function) : nullptr;
  c.clientData = clientData;
  // One callback kind serves all scene messages, and this field tells them apart.
  c.sceneMessage = message;
  return add(c, status);
}

OPENMAYA_NAMESPACE_CLOSE
