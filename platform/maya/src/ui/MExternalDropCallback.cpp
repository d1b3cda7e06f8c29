/*
 * Holds the process-wide list of drop callbacks, ordered from the highest priority to the lowest,
 * which is the order that index access exposes. Callbacks are stored as plain pointers and are not
 * owned; the base destructor takes an object off the list, so an entry does not outlive its
 * callback. Each entry also notes the plug-in that was current when it was added, so that what a
 * plug-in leaves behind can be removed by name.
 */
#include "system/session.h"

#include <maya/MExternalDropCallback.h>
#include <maya/MString.h>

#include <algorithm>
#include <vector>

OPENMAYA_NAMESPACE_OPEN

namespace {
struct Registration {
  MExternalDropCallback* callback;
  int priority;
  std::string plugin;  // the plug-in that added it, empty otherwise
};

// Never destroyed: callback objects are often statics of plug-ins that stay loaded until exit, and
// their destructors remove them from here after ordinary statics are gone.
std::vector<Registration>& registered() {
  static auto* callbacks = new std::vector<Registration>;
  return *callbacks;
}

std::vector<Registration>::iterator findRegistration(MExternalDropCallback* callback) {
  auto& list = registered();
  return std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.callback == callback; });
}
}  // namespace

MExternalDropCallback::MExternalDropCallback() = default;
MExternalDropCallback::~MExternalDropCallback() { removeCallback(this); }

MStatus MExternalDropCallback::addCallback(MExternalDropCallback* callback, int priority) {
  // A callback can be listed only once; to change its priority, remove it and add it again.
  if (!callback || findRegistration(callback) != registered().end()) return MStatus::kInvalidParameter;
  mimpl::Session& session = mimpl::Session::get();
  auto& list = registered();
  // After every callback of the same or a higher priority.
  auto at = std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.priority < priority; });
  // With priorities 10, 5, 5 in the list, a new 7 goes to index 1 and a new 5 to the end.
  list.insert(at, {callback, priority, session.plugins.current ? session.plugins.current->name : ""});
  return MStatus::kSuccess;
}

MStatus MExternalDropCallback::removeCallback(MExternalDropCallback* callback) {
  auto it = findRegistration(callback);
  // Also the quiet path for a destructor whose callback was never added or was already removed.
  if (it == registered().end()) return MStatus::kInvalidParameter;
  registered().erase(it);
  return MStatus::kSuccess;
}

unsigned int MExternalDropCallback::callbackCount() { return static_cast<unsigned int>(registered().size()); }
MExternalDropCallback* MExternalDropCallback::callback(unsigned int index) {
  // Indexes shift when callbacks come and go, so one past the end gives null.
  return index < registered().size() ? registered()[index].callback : nullptr;
}

unsigned int MExternalDropCallback::removeCallbacksOf(const MString& pluginName) {
  auto& list = registered();
  std::string plugin = pluginName.asChar();
  // An empty name matches nothing; otherwise it would remove the callbacks that were added outside
  // any plug-in. remove_if keeps the rest in priority order.
  auto end = std::remove_if(list.begin(), list.end(), [&](const Registration& r) { return !plugin.empty() && r.plugin == plugin; });
  // Counted before the erase, which invalidates both iterators.
  auto removed = static_cast<unsigned int>(list.end() - end);
  list.erase(end, list.end());
  return removed;
}

OPENMAYA_NAMESPACE_CLOSE
