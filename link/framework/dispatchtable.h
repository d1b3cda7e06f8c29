#pragma once
// The process-wide table from message type to handler. The live-link library reads it on its own thread
// while the link runs; registering and unregistering change it on the main thread, so a reader-writer
// lock keeps the two apart.
#include "framework/messagetypes.h"

#include <map>
#include <shared_mutex>

namespace Qor::Link::Framework {

class DispatchTable {
 public:
  static DispatchTable& instance();

  // Adds `handler` for `type` unless the type has one already.
  void add(const TypeId& type, Handler handler);
  void remove(const TypeId& type);
  // Calls the handler of the message's type with the same values; messages of other types are ignored.
  void dispatch(uint32_t context, const uint8_t* typeId, const char* payload) const;

 private:
  mutable std::shared_mutex mMutex;
  std::map<TypeId, Handler, TypeIdLess> mHandlers;
};

}  // namespace Qor::Link::Framework
