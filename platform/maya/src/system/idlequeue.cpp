#include "system/idlequeue.h"

#include "system/session.h"

namespace mimpl {

void IdleQueue::push(const std::string& command) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCommands.push_back(command);
  }
  mQueued.notify_all();
}

void IdleQueue::pushFront(const std::string& command) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCommands.push_front(command);
  }
  mQueued.notify_all();
}

std::deque<std::string> IdleQueue::pending() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCommands;
}

bool IdleQueue::empty() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCommands.empty();
}

int IdleQueue::run() {
  std::deque<std::string> pass;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    pass.swap(mCommands);
  }
  for (auto& command : pass) {
    // Idle commands are not undoable, as in Maya.
    Session::get().execute(command, nullptr, false);
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCompleted;
  }
  return static_cast<int>(pass.size());
}

bool IdleQueue::waitForWork(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mMutex);
  return mQueued.wait_for(lock, timeout, [this] { return !mCommands.empty(); });
}

uint64_t IdleQueue::completed() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCompleted;
}

}  // namespace mimpl
