#pragma once
// The process-wide link: its state word, the registered applications, and the calls that start and stop
// the live-link library around them. Every state change is a compare-and-swap from the state expected;
// a caller that finds another state gives up.
#include "framework/application.h"

#include <cstdint>

namespace Qor::Link::Framework {

enum class LinkState : int { kIdle = 0, kInitializing = 1, kRunning = 2, kShuttingDown = 3, kRegistering = 4 };

LinkState linkState();

// Adds `application` to the registered set while the link is idle; false when not idle, null or present.
bool registerApplication(Application* application);
// Registers every application's handlers, starts the library under `name` and installs dispatchMessage.
// When the library fails to start the state stays initialising, so nothing can start or stop it later.
bool initializeLink(const char* name);
// Unregisters the handlers and shuts the library down; on success the link is idle and the set empty.
bool shutdownLink();
// The trampoline the library calls, on its own thread, for every message.
void dispatchMessage(uint32_t context, const uint8_t* typeId, const char* payload);

}  // namespace Qor::Link::Framework
