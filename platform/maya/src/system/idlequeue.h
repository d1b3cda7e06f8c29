#pragma once
// Work queued to run when the main thread is idle: MEL text (executeCommandOnIdle, evalDeferred) and
// C++ tasks (executeTaskOnIdle), in the order they were queued. Pushing is safe from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace mimpl {

class IdleQueue {
 public:
  void push(const std::string& command);
  void push(std::function<void()> task);
  // Queued before everything else waiting (evalDeferred -evaluateNext).
  void pushFront(const std::string& command);
  // The MEL commands waiting, in the order they will run.
  std::deque<std::string> pending() const;
  bool empty() const;
  // One pass on the calling (main) thread: runs the work queued when it starts; work queued meanwhile
  // waits for the next pass, so that events are processed in between. Returns the number run.
  int run();
  // Blocks until a command is queued or `timeout` passes; true when the queue holds commands.
  bool waitForWork(std::chrono::milliseconds timeout) const;
  // Idle commands and tasks run since the session started.
  uint64_t completed() const;

 private:
  mutable std::mutex mMutex;
  mutable std::condition_variable mQueued;
  struct Entry {
    std::string command;
    std::function<void()> task;  // set for a task, which runs instead of MEL
  };
  void enqueue(Entry entry, bool front);
  std::deque<Entry> mCommands;
  uint64_t mCompleted = 0;
};

}  // namespace mimpl
