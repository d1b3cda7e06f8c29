// The contexts and handles alive in the process. Every call looks its object up here, so a null,
// foreign or released pointer is refused instead of followed; the shared reference returned keeps the
// object alive for the length of the call even if another thread releases it meanwhile.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "context.h"
#include "handle.h"

namespace mvn::engine {

class Registry {
 public:
  static Registry& instance();

  MorvaneContext* add(std::shared_ptr<Context> context);
  MorvaneHandle* add(std::shared_ptr<Handle> handle);
  std::shared_ptr<Context> find(MorvaneContext* context);
  std::shared_ptr<Handle> find(MorvaneHandle* handle);
  std::shared_ptr<Context> remove(MorvaneContext* context);
  std::shared_ptr<Handle> remove(MorvaneHandle* handle);
  // Removes and returns the handles of a context.
  std::vector<std::shared_ptr<Handle>> removeHandlesOf(const Context* context);

 private:
  std::mutex mutex_;
  std::unordered_map<MorvaneContext*, std::shared_ptr<Context>> contexts_;
  std::unordered_map<MorvaneHandle*, std::shared_ptr<Handle>> handles_;
};

}  // namespace mvn::engine
