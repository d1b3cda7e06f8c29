#include "system/idlequeue.h"

#include "system/session.h"

namespace mimpl {

void IdleQueue::enqueue(Entry entry, bool front) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (front) mCommands.push_front(std::move(entry));
    else mCommands.push_back(std::move(entry));
  }
  mQueued.notify_all();
}

void IdleQueue::push(const std::string& command) { enqueue({command, nullptr}, false); }
void IdleQueue::push(std::function<void()> task) { enqueue({"", std::move(task)}, false); }
void IdleQueue::pushFront(const std::string& command) { enqueue({command, nullptr}, true); }

std::deque<std::string> IdleQueue::pending() const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::deque<std::string> out;
  for (auto& entry : mCommands)
    if (!entry.task) out.push_back(entry.command);
  return out;
}

bool IdleQueue::empty() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCommands.empty();
}

int IdleQueue::run() {
  std::deque<Entry> pass;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    pass.swap(mCommands);
  }
  for (auto& entry : pass) {
    // Idle commands are not undoable, as in Maya.
    if (entry.task) entry.task();
    else Session::get().execute(entry.command, nullptr, false);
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
