#pragma once
// MEL text queued to run when the main thread is idle. Pushing is safe from any thread.
#include <deque>
#include <mutex>
#include <string>

namespace mimpl {

class IdleQueue {
 public:
  void push(const std::string& command);
  bool empty() const;
  // Runs every queued command, including ones queued meanwhile, on the calling (main) thread.
  // Returns the number run.
  int run();

 private:
  bool pop(std::string& command);
  mutable std::mutex mMutex;
  std::deque<std::string> mCommands;
};

}  // namespace mimpl
