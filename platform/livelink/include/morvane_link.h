#pragma once
// The live-link library: peers on the same machine exchange typed text messages over loopback TCP or a
// unix socket. An application initialises the library, opens an endpoint and broadcasts it; a peer
// finds the endpoint through the discovery file, proves it could read that file by presenting its token,
// and then either side writes messages. Received messages reach the trampolines on the library's own
// thread.
#include <morvane_link_error.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MORVANE_LINK_API __attribute__((visibility("default")))

// Message types are 16-byte identifiers; payloads are text without NUL bytes, at most 1 MiB.
#define MORVANE_LINK_TYPE_ID_SIZE 16
#define MORVANE_LINK_MAX_PAYLOAD (1u << 20)

// Receives every message: the peer connection, the 16 bytes of the type id and the NUL-terminated
// payload. When a peer connects or leaves, the library itself delivers a message of the type
// morvane_link_connection_established or morvane_link_connection_closed with the peer's name.
typedef void (*morvane_link_trampoline_fp)(uint32_t context, const uint8_t* type_id, const char* payload);

MORVANE_LINK_API extern const uint8_t morvane_link_connection_established[MORVANE_LINK_TYPE_ID_SIZE];
MORVANE_LINK_API extern const uint8_t morvane_link_connection_closed[MORVANE_LINK_TYPE_ID_SIZE];

// Starts the library under the application's name (UTF-8), which peers receive as this side's name.
MORVANE_LINK_API MorvaneLinkError morvane_link_init(const char* application_name);
MORVANE_LINK_API MorvaneLinkError morvane_link_add_trampoline(morvane_link_trampoline_fp trampoline);

// Listens on 127.0.0.1: on the port of the setting MORVANE_LINK_PORT (41739 when unset; 0 lets the
// system choose), or on `port`. `*endpoint` receives the endpoint's number.
MORVANE_LINK_API MorvaneLinkError morvane_link_open_default_tcp(uint32_t* endpoint);
MORVANE_LINK_API MorvaneLinkError morvane_link_open_tcp(uint16_t port, uint32_t* endpoint);
// Writes the discovery file of the last TCP endpoint opened.
MORVANE_LINK_API MorvaneLinkError morvane_link_broadcast_tcp(void);
// Connects to the TCP endpoint that the discovery file announces; `*context` receives the connection.
MORVANE_LINK_API MorvaneLinkError morvane_link_connect_tcp(uint32_t* context);

// The same over a unix socket in the runtime folder.
MORVANE_LINK_API MorvaneLinkError morvane_link_open_default_unix(uint32_t* endpoint);
MORVANE_LINK_API MorvaneLinkError morvane_link_broadcast_unix(void);
MORVANE_LINK_API MorvaneLinkError morvane_link_connect_unix(uint32_t* context);

// The platform's default transport: TCP.
MORVANE_LINK_API MorvaneLinkError morvane_link_open_default(uint32_t* endpoint);
MORVANE_LINK_API MorvaneLinkError morvane_link_broadcast_default(void);

// Sends one message to the peer `context`.
MORVANE_LINK_API MorvaneLinkError morvane_link_write_message(uint32_t context, const uint8_t* type_id,
                                                            const char* payload);

// Closes every endpoint and connection, removes the discovery files and joins the library's thread; no
// message is delivered afterwards. The library can be initialised again.
MORVANE_LINK_API MorvaneLinkError morvane_link_shutdown(void);

MORVANE_LINK_API const char* morvane_link_version(void);

#ifdef __cplusplus
}
#endif
