/*
 * Routes each message by its 16-byte type id to at most one handler, with changes made under an
 * exclusive lock and dispatch under a shared one.
 */
#include "framework/dispatchtable.h"

#include <mutex>

namespace Qor::Link::Framework {

DispatchTable& DispatchTable::instance() {
  static DispatchTable table;
  return table;
}

void DispatchTable::add(const TypeId& type, Handler handler) {
  std::unique_lock<std::shared_mutex> lock(mMutex);
  mHandlers.emplace(type, handler);
}

void DispatchTable::remove(const TypeId& type) {
  std::unique_lock<std::shared_mutex> lock(mMutex);
  mHandlers.erase(type);
}

void DispatchTable::dispatch(uint32_t context, const uint8_t* typeId, const char* payload) const {
  if (!typeId || !payload) return;
  // Held while the handler runs, so remove waits for running handlers to return, and a handler
  // must not call add or remove itself.
  std::shared_lock<std::shared_mutex> lock(mMutex);
  auto found = mHandlers.find(typeIdFrom(typeId));
  if (found != mHandlers.end() && found->second) found->second(context, typeId, payload);
}

}  // namespace Qor::Link::Framework
