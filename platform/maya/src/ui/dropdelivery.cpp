/*
 * Takes a drop through the registered callbacks in list order, calling each first for the drag and
 * then for the drop, until one of them settles the outcome.
 */
#include "ui/dropcontent.h"

#include <maya/MExternalDropCallback.h>

#include <vector>

namespace mimpl {
namespace ui {

DropOutcome deliverDrop(const std::string& control, const DropContent& content) {
  MExternalDropData data(content);
  MString controlName(control.c_str());
  // Callbacks may add or remove callbacks while they run; the drop goes to those present now.
  std::vector<MExternalDropCallback*> callbacks;
  for (unsigned int i = 0; i < MExternalDropCallback::callbackCount(); ++i)
    callbacks.push_back(MExternalDropCallback::callback(i));
  // Only compares pointers and does not touch the object, which may have been destroyed by an
  // earlier callback.
  auto stillRegistered = [](MExternalDropCallback* c) {
    for (unsigned int i = 0; i < MExternalDropCallback::callbackCount(); ++i)
      if (MExternalDropCallback::callback(i) == c) return true;
    return false;
  };
  for (MExternalDropCallback* callback : callbacks) {
    if (!stillRegistered(callback)) continue;
    // A refusal during the drag ends the delivery for the callbacks after it too. Any other
    // answer, acceptance included, only leads on to the drop call.
    if (callback->externalDropCallback(false, controlName, data) == MExternalDropCallback::kNoMayaDefaultAndNoAccept)
      return DropOutcome::Refused;
    // Asked again because the drag call itself may have removed this callback.
    if (!stillRegistered(callback)) continue;
    switch (callback->externalDropCallback(true, controlName, data)) {
      case MExternalDropCallback::kNoMayaDefaultAndAccept: return DropOutcome::Accepted;
      case MExternalDropCallback::kNoMayaDefaultAndNoAccept: return DropOutcome::Refused;
      // Leaves the switch, not the loop, so the next callback gets its turn.
      case MExternalDropCallback::kMayaDefault: break;
    }
  }
  return DropOutcome::Default;
}

}  // namespace ui
}  // namespace mimpl
