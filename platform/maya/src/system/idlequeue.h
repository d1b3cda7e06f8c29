#pragma once
// MEL text queued to run when the main thread is idle. Pushing is safe from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace mimpl {

class IdleQueue {
 public:
  void push(const std::string& command);
  // Queued before everything else waiting (evalDeferred -evaluateNext).
  void pushFront(const std::string& command);
  // The commands waiting, in the order they will run.
  std::deque<std::string> pending() const;
  bool empty() const;
  // One pass on the calling (main) thread: runs the commands queued when it starts; commands they
  // queue wait for the next pass, so that events are processed in between. Returns the number run.
  int run();
  // Blocks until a command is queued or `timeout` passes; true when the queue holds commands.
  bool waitForWork(std::chrono::milliseconds timeout) const;
  // Idle commands run since the session started.
  uint64_t completed() const;

 private:
  mutable std::mutex mMutex;
  mutable std::condition_variable mQueued;
  std::deque<std::string> mCommands;
  uint64_t mCompleted = 0;
};

}  // namespace mimpl
