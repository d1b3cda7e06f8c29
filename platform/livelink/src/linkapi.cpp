// The C interface: each call forwards to the process-wide library state.
#include "linklibrary.h"

#include <morvane_link.h>

using mvn::livelink::LinkLibrary;
using mvn::livelink::Transport;

extern "C" {

// Has to succeed before endpoints, connections or messages: until then those calls return
// MORVANE_LINK_NOTLOADED. A second call without a shutdown in between is refused.
MorvaneLinkError morvane_link_init(const char* application_name) {
  return LinkLibrary::instance().init(application_name);
}

// Works before init too, because trampolines have a list of their own. Shutdown empties that list,
// so they must be added again after a new init.
MorvaneLinkError morvane_link_add_trampoline(morvane_link_trampoline_fp trampoline) {
  return LinkLibrary::instance().addTrampoline(trampoline);
}

// The port argument 0 is ignored here: with `true` the port comes from the environment setting or
// its default.
MorvaneLinkError morvane_link_open_default_tcp(uint32_t* endpoint) {
  return LinkLibrary::instance().openTcp(true, 0, endpoint);
}

MorvaneLinkError morvane_link_open_tcp(uint16_t port, uint32_t* endpoint) {
  return LinkLibrary::instance().openTcp(false, port, endpoint);
}

MorvaneLinkError morvane_link_broadcast_tcp(void) { return LinkLibrary::instance().broadcast(Transport::kTcp); }

MorvaneLinkError morvane_link_connect_tcp(uint32_t* context) {
  return LinkLibrary::instance().connect(Transport::kTcp, context);
}

MorvaneLinkError morvane_link_open_default_unix(uint32_t* endpoint) { return LinkLibrary::instance().openUnix(endpoint); }

MorvaneLinkError morvane_link_broadcast_unix(void) { return LinkLibrary::instance().broadcast(Transport::kUnix); }

MorvaneLinkError morvane_link_connect_unix(uint32_t* context) {
  return LinkLibrary::instance().connect(Transport::kUnix, context);
}

// Must name the same transport as morvane_link_broadcast_default, since a broadcast looks only at
// endpoints of its own transport.
MorvaneLinkError morvane_link_open_default(uint32_t* endpoint) { return morvane_link_open_default_tcp(endpoint); }

MorvaneLinkError morvane_link_broadcast_default(void) { return morvane_link_broadcast_tcp(); }

MorvaneLinkError morvane_link_write_message(uint32_t context, const uint8_t* type_id, const char* payload) {
  return LinkLibrary::instance().write(context, type_id, payload);
}

MorvaneLinkError morvane_link_shutdown(void) { return LinkLibrary::instance().shutdown(); }

// Points to a string literal, so the caller must not free it.
const char* morvane_link_version(void) { return "1.0.0"; }
}
