/*
 * Forwards each call to the framework or to the live-link library and keeps no state of its own.
 * Registration, start and shutdown pass through the framework's state checks, while the endpoint
 * and message calls go to the library without a look at that state. The library's status codes
 * shrink to true for success and false for the rest, so a caller cannot tell one failure from
 * another.
 */
#include "qt/linkmodule.h"

#include "framework/link.h"

#include <morvane_link.h>

namespace Qor::Link::Qt {

// Only the pointer is stored, so the application must stay alive until shutdownLink has dropped
// it.
bool LinkModule::registerApplication(Framework::Application* application) {
  return Framework::registerApplication(application);
}
bool LinkModule::initializeLink(const char* name) { return Framework::initializeLink(name); }
bool LinkModule::shutdownLink() { return Framework::shutdownLink(); }

bool LinkModule::openDefaultTcp(uint32_t* endpoint) { return morvane_link_open_default_tcp(endpoint) == MORVANE_LINK_SUCCESS; }
bool LinkModule::broadcastTcp() { return morvane_link_broadcast_tcp() == MORVANE_LINK_SUCCESS; }
bool LinkModule::openTcp(uint16_t port, uint32_t* endpoint) {
  return morvane_link_open_tcp(port, endpoint) == MORVANE_LINK_SUCCESS;
}
bool LinkModule::connectTcp(uint32_t* context) { return morvane_link_connect_tcp(context) == MORVANE_LINK_SUCCESS; }
bool LinkModule::openDefaultUnix(uint32_t* endpoint) {
  return morvane_link_open_default_unix(endpoint) == MORVANE_LINK_SUCCESS;
}
bool LinkModule::broadcastUnix() { return morvane_link_broadcast_unix() == MORVANE_LINK_SUCCESS; }
bool LinkModule::openDefault(uint32_t* endpoint) { return morvane_link_open_default(endpoint) == MORVANE_LINK_SUCCESS; }
bool LinkModule::broadcastDefault() { return morvane_link_broadcast_default() == MORVANE_LINK_SUCCESS; }
bool LinkModule::writeLoadArchive(uint32_t context, const char* path) {
  // The type id travels as its 16 raw bytes, the same form in which dispatchMessage receives one.
  return morvane_link_write_message(context, Framework::kLoadArchive.data(), path) == MORVANE_LINK_SUCCESS;
}

}  // namespace Qor::Link::Qt
