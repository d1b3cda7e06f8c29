/*
 * Binds two type ids per application to two handlers in the shared DispatchTable. Call setHandlers
 * before registerHandlers, because registerPairs takes the handlers held at that moment.
 */
#include "framework/application.h"

#include "framework/dispatchtable.h"

namespace Qor::Link::Framework {

Application::~Application() = default;

void Application::setHandlers(Handler first, Handler second) {
  mFirst = first;
  mSecond = second;
}

void Application::registerPairs(const TypeId& first, const TypeId& second) {
  mPairs.emplace_back(first, mFirst);
  mPairs.emplace_back(second, mSecond);
  // mPairs keeps what was added, so unregisterPairs can later remove the same types.
  for (const auto& [type, handler] : mPairs) DispatchTable::instance().add(type, handler);
}

void Application::unregisterPairs() {
  for (const auto& pair : mPairs) DispatchTable::instance().remove(pair.first);
  // Without this, the next registration would add the old pairs again.
  mPairs.clear();
}

void Export::registerHandlers() { registerPairs(kLoadArchive, kUpdateArchive); }
void Export::postInitialize() {}
void Export::unregisterHandlers() { unregisterPairs(); }
void Export::postShutdown() {}

void System::registerHandlers() { registerPairs(kConnectionEstablished, kConnectionClosed); }
void System::postInitialize() {}
void System::unregisterHandlers() { unregisterPairs(); }
void System::postShutdown() {}

}  // namespace Qor::Link::Framework
