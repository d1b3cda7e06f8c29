#include "qt/linkexport.h"

#include <QString>

namespace Qor::Link::Qt {

namespace {
std::atomic<LinkApplication*> gInstance{nullptr};

// Run on the live-link library's thread: they only emit; queued connections carry the rest to the
// receivers' thread.
void handleLoadArchive(uint32_t context, const uint8_t*, const char* payload) {
  if (auto* instance = static_cast<LinkExport*>(gInstance.load(std::memory_order_acquire)))
    emit instance->recvLoadMvnar(context, QString::fromUtf8(payload));
}

void handleUpdateArchive(uint32_t context, const uint8_t*, const char* payload) {
  if (auto* instance = static_cast<LinkExport*>(gInstance.load(std::memory_order_acquire)))
    emit instance->recvUpdateMvnar(context, QString::fromUtf8(payload));
}
}  // namespace

LinkExport::~LinkExport() { detachApplication(); }

void LinkExport::attachApplication() {
  attach(gInstance, std::make_unique<Framework::Export>(), handleLoadArchive, handleUpdateArchive);
}

void LinkExport::detachApplication() { detach(gInstance); }

}  // namespace Qor::Link::Qt
