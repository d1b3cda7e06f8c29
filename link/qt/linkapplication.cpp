/*
 * Claims and releases the process-wide instance pointer through which handlers on the library's
 * thread find their Qt object.
 */
#include "qt/linkapplication.h"

namespace Qor::Link::Qt {

LinkApplication::~LinkApplication() = default;

void LinkApplication::attach(std::atomic<LinkApplication*>& instance,
                             std::unique_ptr<Framework::Application> application, Framework::Handler first,
                             Framework::Handler second) {
  LinkApplication* expected = nullptr;
  // If the instance is taken, even by this object, nothing changes here and the passed application
  // is destroyed on return.
  if (!instance.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) return;
  application->setHandlers(first, second);
  mApplication = std::move(application);
}

void LinkApplication::detach(std::atomic<LinkApplication*>& instance) {
  // Makes a repeated detach harmless, such as the one in a destructor after an explicit call.
  if (instance.load(std::memory_order_acquire) != this) return;
  mApplication.reset();
  LinkApplication* expected = this;
  instance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

}  // namespace Qor::Link::Qt
