/*
 * Keeps the registered message callbacks in one list and calls those that match when something
 * happens. Each fire method gives deliver a test, which picks callbacks by kind and mostly by
 * node, name or message, and a call, which casts the stored function back to the signature of that
 * kind. The kind set at registration must therefore fit the function's real type. Removal only
 * marks an entry, and deliver erases marked entries once its round is over.
 */
#include "messages/callbacks.h"

#include "dg/node.h"
#include "system/session.h"

#include <maya/MDGMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>

#include <dlfcn.h>

#include <algorithm>

namespace mimpl {

namespace {
// Builds a new PlugRef from the node and path, so that the callback is not handed the caller's
// PlugAddr. A null address or node gives a default MPlug, which is what a callback receives when
// there is no other plug.
MPlug plugOf(const PlugAddr* p) {
  if (!p || !p->node) return MPlug();
  auto ref = std::make_shared<PlugRef>();
  ref->node = p->node->self();
  ref->path = p->path;
  return MPlug(std::shared_ptr<const PlugRef>(ref));
}

// Only listed by eventNames: neither add nor fireEvent checks a name against it.
const char* const kEvents[] = {"quitApplication", "workspaceChanged", "SelectionChanged", "timeChanged",
                               "idle", "NewSceneOpened", "SceneOpened", "SceneSaved", "Undo", "Redo"};
}  // namespace

// Overwrites whatever id the caller set. Ids start at 1 and keep counting even after clear, so an
// old id cannot come to mean a new callback, and 0 is free to mean that none is running.
MCallbackId CallbackRegistry::add(Callback callback) {
  callback.id = mNextId++;
  mCallbacks.push_back(callback);
  return callback.id;
}

// Marks the entry and leaves the erasing to the end of a deliver round, whichever event that is
// for. Removing the same id twice returns false the second time.
bool CallbackRegistry::remove(MCallbackId id) {
  for (auto& c : mCallbacks) {
    if (c.id == id && !c.removed) {
      c.removed = true;
      return true;
    }
  }
  return false;
}

bool CallbackRegistry::exists(MCallbackId id) const {
  for (auto& c : mCallbacks)
    if (c.id == id && !c.removed) return true;
  return false;
}

std::vector<MCallbackId> CallbackRegistry::registeredFrom(const std::string& path) const {
  std::vector<MCallbackId> out;
  for (auto& c : mCallbacks) {
    if (c.removed) continue;
    Dl_info info{};
    // The paths are compared as text, so path must be spelled as the loader reports it; the same
    // file reached through a symbolic link does not match.
    if (dladdr(reinterpret_cast<void*>(c.function), &info) && info.dli_fname && path == info.dli_fname)
      out.push_back(c.id);
  }
  return out;
}

// Drops the entries at once, unlike remove. A round in progress then finds none of its remaining
// ids and calls nothing more.
void CallbackRegistry::clear() { mCallbacks.clear(); }

// Callbacks are called in order of registration. If 1, 2 and 3 match, and 1 removes 2 and adds 4,
// then 1 and 3 are called, 2 is skipped and erased at the end, and 4 waits for the next event.
template <class Match, class Call>
void CallbackRegistry::deliver(Match match, Call call) {
  // Callbacks may add or remove callbacks while they run: walk a snapshot of the identifiers.
  std::vector<MCallbackId> ids;
  for (auto& c : mCallbacks)
    if (!c.removed && match(c)) ids.push_back(c.id);
  for (MCallbackId id : ids) {
    // Looked up again for each id, because an earlier callback may have grown, cleared or
    // compacted the list.
    auto it = std::find_if(mCallbacks.begin(), mCallbacks.end(), [&](const Callback& c) { return c.id == id; });
    if (it == mCallbacks.end() || it->removed) continue;
    // The call works on a copy, since the callback may itself change the list and leave the
    // iterator dangling.
    Callback copy = *it;
    // A callback can cause another event and so a nested round; restoring the outer id keeps
    // current() right once that round returns.
    MCallbackId outer = mCurrent;
    mCurrent = id;
    call(copy);
    mCurrent = outer;
  }
  mCallbacks.erase(std::remove_if(mCallbacks.begin(), mCallbacks.end(), [](const Callback& c) { return c.removed; }),
                   mCallbacks.end());
}

void CallbackRegistry::fireAttributeChanged(Node* node, int message, const PlugAddr& plug, const PlugAddr* other) {
  // Nodes outside the scene report no attribute changes; fireNodeDirtyPlug applies the same rule.
  if (!node || !node->inScene) return;
  deliver([&](const Callback& c) { return c.kind == CallbackKind::AttributeChanged && c.node == node; },
          [&](const Callback& c) {
            // Made afresh for each callback, because the function takes them by reference and
            // could alter them for the next one.
            MPlug p = plugOf(&plug), o = plugOf(other);
            reinterpret_cast<MNodeMessage::MAttr2PlugFunction>(c.function)(
                static_cast<MNodeMessage::AttributeMessage>(message), p, o, c.clientData);
          });
}

void CallbackRegistry::fireNameChanged(Node* node, const std::string& previous) {
  // A callback registered without a node hears of every rename.
  deliver([&](const Callback& c) { return c.kind == CallbackKind::NameChanged && (!c.node || c.node == node); },
          [&](const Callback& c) {
            MObject object(node->self());
            reinterpret_cast<MMessage::MNodeStringFunction>(c.function)(object, MString(previous.c_str()),
                                                                            c.clientData);
          });
}

void CallbackRegistry::fireNodePreRemoval(Node* node) {
  deliver([&](const Callback& c) { return c.kind == CallbackKind::NodePreRemoval && c.node == node; },
          [&](const Callback& c) {
            MObject object(node->self());
            reinterpret_cast<MMessage::MNodeFunction>(c.function)(object, c.clientData);
          });
}

// All callbacks of the round share one modifier, so their operations gather in it in calling
// order.
void CallbackRegistry::fireNodeAboutToDelete(Node* node, MDGModifier& modifier) {
  deliver([&](const Callback& c) { return c.kind == CallbackKind::NodeAboutToDelete && c.node == node; },
          [&](const Callback& c) {
            MObject object(node->self());
            reinterpret_cast<MMessage::MNodeModifierFunction>(c.function)(object, modifier, c.clientData);
          });
}

void CallbackRegistry::fireNodeDirtyPlug(const PlugAddr& plug) {
  if (!plug.node || !plug.node->inScene) return;
  deliver([&](const Callback& c) { return c.kind == CallbackKind::NodeDirtyPlug && c.node == plug.node; },
          [&](const Callback& c) {
            MObject object(plug.node->self());
            MPlug p = plugOf(&plug);
            reinterpret_cast<MMessage::MNodePlugFunction>(c.function)(object, p, c.clientData);
          });
}

void CallbackRegistry::fireNodeAdded(Node* node) {
  deliver(
      [&](const Callback& c) {
        // "dependNode" accepts nodes of every type. Other filters must equal the node's own type
        // name; its parent types are not tried.
        return c.kind == CallbackKind::NodeAdded && (c.name == "dependNode" || c.name == node->type->name);
      },
      [&](const Callback& c) {
        MObject object(node->self());
        reinterpret_cast<MMessage::MNodeFunction>(c.function)(object, c.clientData);
      });
}

// Reads the node's type and self(), so the node must still be alive when this is fired.
void CallbackRegistry::fireNodeRemoved(Node* node) {
  deliver(
      [&](const Callback& c) {
        return c.kind == CallbackKind::NodeRemoved && (c.name == "dependNode" || c.name == node->type->name);
      },
      [&](const Callback& c) {
        MObject object(node->self());
        reinterpret_cast<MMessage::MNodeFunction>(c.function)(object, c.clientData);
      });
}

void CallbackRegistry::fireTimeChange(const MTime& time) {
  deliver([&](const Callback& c) { return c.kind == CallbackKind::TimeChange; },
          [&](const Callback& c) {
            // A copy per callback, so that one changing the time does not affect the next.
            MTime copy = time;
            reinterpret_cast<MMessage::MTimeFunction>(c.function)(copy, c.clientData);
          });
}

void CallbackRegistry::fireEvent(const std::string& name) {
  deliver([&](const Callback& c) { return c.kind == CallbackKind::Event && c.name == name; },
          [&](const Callback& c) { reinterpret_cast<MMessage::MBasicFunction>(c.function)(c.clientData); });
}

void CallbackRegistry::fireScene(int message) {
  deliver([&](const Callback& c) { return c.kind == CallbackKind::Scene && c.sceneMessage == message; },
          [&](const Callback& c) { reinterpret_cast<MMessage::MBasicFunction>(c.function)(c.clientData); });
}

std::vector<std::string> CallbackRegistry::eventNames() const { return {std::begin(kEvents), std::end(kEvents)}; }

}  // namespace mimpl
