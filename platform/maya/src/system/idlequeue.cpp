#include "system/idlequeue.h"

#include "system/session.h"

namespace mimpl {

void IdleQueue::push(const std::string& command) {
  std::lock_guard<std::mutex> lock(mMutex);
  mCommands.push_back(command);
}

bool IdleQueue::empty() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCommands.empty();
}

bool IdleQueue::pop(std::string& command) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mCommands.empty()) return false;
  command = std::move(mCommands.front());
  mCommands.pop_front();
  return true;
}

int IdleQueue::run() {
  int count = 0;
  std::string command;
  while (pop(command)) {
    // Idle commands are not undoable, as in Maya.
    Session::get().execute(command, nullptr, false);
    ++count;
  }
  return count;
}

}  // namespace mimpl
