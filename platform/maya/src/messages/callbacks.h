#pragma once
// Registered message callbacks of every kind, and their delivery.
#include "dg/path.h"

#include <maya/MDGModifier.h>
#include <maya/MTime.h>
#include <maya/MTypes.h>

#include <string>
#include <vector>

namespace mimpl {

enum class CallbackKind {
  AttributeChanged,
  NameChanged,
  NodePreRemoval,
  NodeAboutToDelete,
  NodeDirtyPlug,
  NodeAdded,
  NodeRemoved,
  TimeChange,
  Event,
  Scene
};

struct Callback {
  MCallbackId id = 0;
  CallbackKind kind = CallbackKind::Event;
  void (*function)() = nullptr;  // the registered function, cast back to its type when called
  void* clientData = nullptr;
  Node* node = nullptr;          // for node callbacks
  std::string name;              // event name, or node type filter
  int sceneMessage = 0;
  bool removed = false;
};

class CallbackRegistry {
 public:
  MCallbackId add(Callback callback);
  bool remove(MCallbackId id);
  bool exists(MCallbackId id) const;
  MCallbackId current() const { return mCurrent; }
  // Callbacks whose function lies in the shared object at `path` (dladdr), for plug-in unload.
  std::vector<MCallbackId> registeredFrom(const std::string& path) const;
  void clear();

  void fireAttributeChanged(Node* node, int message, const PlugAddr& plug, const PlugAddr* other);
  void fireNameChanged(Node* node, const std::string& previous);
  void fireNodePreRemoval(Node* node);
  // Lets the callbacks add operations to `modifier`, which the deletion runs first.
  void fireNodeAboutToDelete(Node* node, MDGModifier& modifier);
  void fireNodeDirtyPlug(const PlugAddr& plug);
  void fireNodeAdded(Node* node);
  void fireNodeRemoved(Node* node);
  void fireTimeChange(const MTime& time);
  void fireEvent(const std::string& name);
  void fireScene(int message);
  std::vector<std::string> eventNames() const;

 private:
  template <class Match, class Call>
  void deliver(Match match, Call call);
  std::vector<Callback> mCallbacks;
  MCallbackId mNextId = 1;
  MCallbackId mCurrent = 0;
};

}  // namespace mimpl
