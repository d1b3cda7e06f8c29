#include "registry.h"

namespace mvn::engine {

namespace {

Registry* created = nullptr;

// The registry goes when the library is unloaded, or at process exit only after every exit handler has
// run: clients release their handles and contexts from their own exit handlers, registered before their
// first engine call, which an ordinary static object would not outlive.
__attribute__((destructor)) void destroyRegistry() {
  delete created;
  created = nullptr;
}

}  // namespace

Registry& Registry::instance() {
  static Registry* registry = created = new Registry;
  return *registry;
}

MorvaneContext* Registry::add(std::shared_ptr<Context> context) {
  auto* key = reinterpret_cast<MorvaneContext*>(context.get());
  std::lock_guard<std::mutex> lock(mutex_);
  contexts_[key] = std::move(context);
  return key;
}

MorvaneHandle* Registry::add(std::shared_ptr<Handle> handle) {
  MorvaneHandle* key = handle->api();
  std::lock_guard<std::mutex> lock(mutex_);
  handles_[key] = std::move(handle);
  return key;
}

std::shared_ptr<Context> Registry::find(MorvaneContext* context) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(context);
  return it == contexts_.end() ? nullptr : it->second;
}

std::shared_ptr<Handle> Registry::find(MorvaneHandle* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

std::shared_ptr<Context> Registry::remove(MorvaneContext* context) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(context);
  if (it == contexts_.end()) return nullptr;
  auto found = std::move(it->second);
  contexts_.erase(it);
  return found;
}

std::shared_ptr<Handle> Registry::remove(MorvaneHandle* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return nullptr;
  auto found = std::move(it->second);
  handles_.erase(it);
  return found;
}

std::vector<std::shared_ptr<Handle>> Registry::removeHandlesOf(const Context* context) {
  std::vector<std::shared_ptr<Handle>> removed;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = handles_.begin(); it != handles_.end();) {
    if (&it->second->context() == context) {
      removed.push_back(std::move(it->second));
      it = handles_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace mvn::engine
