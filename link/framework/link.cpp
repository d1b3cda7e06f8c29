/*
 * Takes the link through its life cycle: applications are registered while it is idle,
 * initializeLink puts their handlers in the dispatch table and starts the library, and
 * shutdownLink takes both down again. Each operation first claims the state word with transition,
 * then works on the application set without a lock, and publishes the next resting state with
 * settle. Messages take a separate path, from dispatchMessage straight to the dispatch table, and
 * do not look at the state.
 */
#include "framework/link.h"

#include "framework/dispatchtable.h"

#include <morvane_link.h>

#include <atomic>
#include <set>

namespace Qor::Link::Framework {

namespace {
std::atomic<int> gState{static_cast<int>(LinkState::kIdle)};
// Changed only in the registering, initialising and shutting-down states, which exclude each other.
std::set<Application*> gApplications;

bool transition(LinkState from, LinkState to) {
  // A failed exchange overwrites this variable with the state it found, so it has to be a local
  // copy.
  int expected = static_cast<int>(from);
  return gState.compare_exchange_strong(expected, static_cast<int>(to), std::memory_order_acq_rel);
}

void settle(LinkState state) {
  gState.store(static_cast<int>(state), std::memory_order_release);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}
}  // namespace

LinkState linkState() { return static_cast<LinkState>(gState.load(std::memory_order_acquire)); }

bool registerApplication(Application* application) {
  if (!transition(LinkState::kIdle, LinkState::kRegistering)) return false;
  bool added = application && gApplications.insert(application).second;
  settle(LinkState::kIdle);
  return added;
}

bool initializeLink(const char* name) {
  if (!transition(LinkState::kIdle, LinkState::kInitializing)) return false;
  // Handlers enter the table before the trampoline is installed, so the first message delivered
  // can already find its handler.
  for (Application* application : gApplications) application->registerHandlers();
  if (morvane_link_init(name) != MORVANE_LINK_SUCCESS) return false;
  morvane_link_add_trampoline(dispatchMessage);
  for (Application* application : gApplications) application->postInitialize();
  settle(LinkState::kRunning);
  return true;
}

bool shutdownLink() {
  if (!transition(LinkState::kRunning, LinkState::kShuttingDown)) return false;
  // Handlers leave the table first, so a message that arrives while the library is shutting down
  // is ignored.
  for (Application* application : gApplications) application->unregisterHandlers();
  if (morvane_link_shutdown() != MORVANE_LINK_SUCCESS) return false;
  for (Application* application : gApplications) application->postShutdown();
  // Emptied before the state is idle again, while no other operation can reach the set.
  gApplications.clear();
  settle(LinkState::kIdle);
  return true;
}

void dispatchMessage(uint32_t context, const uint8_t* typeId, const char* payload) {
  DispatchTable::instance().dispatch(context, typeId, payload);
}

}  // namespace Qor::Link::Framework
