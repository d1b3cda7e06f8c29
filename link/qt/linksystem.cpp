/*
 * Turns the two connection notices of the link into Qt signals. Attaching claims gInstance and
 * gives the two handlers to a framework System; each handler then loads that pointer and emits on
 * the object it finds. Once the object detaches, the pointer is null and the handlers drop what
 * they receive.
 */
#include "qt/linksystem.h"

namespace Qor::Link::Qt {

namespace {
std::atomic<LinkApplication*> gInstance{nullptr};

// Run on the live-link library's thread: they only emit.
void handleConnectionEstablished(uint32_t context, const uint8_t*, const char* payload) {
  // The cast holds because gInstance is only ever set by attachApplication below, to a LinkSystem.
  if (auto* instance = static_cast<LinkSystem*>(gInstance.load(std::memory_order_acquire)))
    emit instance->recvConnectionEstablished(context, QString::fromUtf8(payload));
}

void handleConnectionClosed(uint32_t context, const uint8_t*, const char* payload) {
  // The payload is copied into a QString, so a queued receiver does not depend on the library's
  // buffer.
  if (auto* instance = static_cast<LinkSystem*>(gInstance.load(std::memory_order_acquire)))
    emit instance->recvConnectionClosed(context, QString::fromUtf8(payload));
}
}  // namespace

// Frees gInstance while the object is still a whole LinkSystem, before the base class parts are
// destroyed.
LinkSystem::~LinkSystem() { detachApplication(); }

void LinkSystem::attachApplication() {
  attach(gInstance, std::make_unique<Framework::System>(), handleConnectionEstablished, handleConnectionClosed);
}

void LinkSystem::detachApplication() { detach(gInstance); }

}  // namespace Qor::Link::Qt
