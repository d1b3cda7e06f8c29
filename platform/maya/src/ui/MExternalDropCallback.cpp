#include <maya/MExternalDropCallback.h>
#include <maya/MString.h>

#include <algorithm>
#include <vector>

OPENMAYA_NAMESPACE_OPEN

namespace {
std::vector<MExternalDropCallback*>& registered() {
  static std::vector<MExternalDropCallback*> callbacks;
  return callbacks;
}
}  // namespace

MExternalDropCallback::MExternalDropCallback() = default;
MExternalDropCallback::~MExternalDropCallback() { removeCallback(this); }

MStatus MExternalDropCallback::addCallback(MExternalDropCallback* callback) {
  auto& list = registered();
  if (!callback || std::find(list.begin(), list.end(), callback) != list.end()) return MStatus::kInvalidParameter;
  list.push_back(callback);
  return MStatus::kSuccess;
}

MStatus MExternalDropCallback::removeCallback(MExternalDropCallback* callback) {
  auto& list = registered();
  auto it = std::find(list.begin(), list.end(), callback);
  if (it == list.end()) return MStatus::kInvalidParameter;
  list.erase(it);
  return MStatus::kSuccess;
}

unsigned int MExternalDropCallback::callbackCount() { return static_cast<unsigned int>(registered().size()); }
MExternalDropCallback* MExternalDropCallback::callback(unsigned int index) {
  return index < registered().size() ? registered()[index] : nullptr;
}

OPENMAYA_NAMESPACE_CLOSE
