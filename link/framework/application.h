#pragma once
// A link application: a group of message handlers that the link registers in its dispatch table while
// it runs. Each has two handler slots, filled by its owner, for its two message types.
#include "framework/messagetypes.h"

#include <utility>
#include <vector>

namespace Qor::Link::Framework {

class Application {
 public:
  virtual ~Application();
  virtual void registerHandlers() = 0;
  virtual void postInitialize() = 0;
  virtual void unregisterHandlers() = 0;
  virtual void postShutdown() = 0;

  void setHandlers(Handler first, Handler second);

 protected:
  // Lists the first slot under `first` and the second under `second`, then adds every listed pair to the
  // dispatch table; a type id already there keeps its handler.
  void registerPairs(const TypeId& first, const TypeId& second);
  // Removes each listed type id from the dispatch table and empties the list.
  void unregisterPairs();

 private:
  std::vector<std::pair<TypeId, Handler>> mPairs;
  Handler mFirst = nullptr;
  Handler mSecond = nullptr;
};

// Archive messages: load archive, update archive.
class Export : public Application {
 public:
  void registerHandlers() override;
  void postInitialize() override;
  void unregisterHandlers() override;
  void postShutdown() override;
};

// Connection notices: connection established, connection closed.
class System : public Application {
 public:
  void registerHandlers() override;
  void postInitialize() override;
  void unregisterHandlers() override;
  void postShutdown() override;
};

}  // namespace Qor::Link::Framework
