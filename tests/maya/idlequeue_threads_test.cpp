// MEL and tasks queued for idle time from other threads, as a render thread does, and run on the main
// thread.
#include "hostfixture.h"

#include <maya/MGlobal.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class IdleQueueThreads : public HostTest {};

TEST_F(IdleQueueThreads, CommandsQueuedFromManyThreadsAllRunInOrderPerThread) {
  constexpr int Threads = 4, PerThread = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < PerThread; ++k)
        MGlobal::executeCommandOnIdle(
            MString(("print \"" + std::to_string(t) + " " + std::to_string(k) + "\\n\";").c_str()));
    });
  // The main thread drains while the others are still queueing, as the host's loop does.
  int drained = 0;
  for (auto& thread : threads) {
    drained += mimpl::Session::get().idle.run();
    thread.join();
  }
  drained += mimpl::Session::get().idle.run();
  EXPECT_EQ(drained, Threads * PerThread);

  std::istringstream lines(output());
  std::vector<int> next(Threads, 0);
  int t = 0, k = 0, count = 0;
  while (lines >> t >> k) {
    ASSERT_TRUE(t >= 0 && t < Threads) << t;
    EXPECT_EQ(k, next[t]++) << "thread " << t << " ran out of order";
    ++count;
  }
  EXPECT_EQ(count, Threads * PerThread);
}

// Each task records the thread it ran on and its place in the queue.
struct TaskRecord {
  std::thread::id ranOn;
  int order = -1;
};
int gTasksRun = 0;
void recordTask(void* data) {
  auto* record = static_cast<TaskRecord*>(data);
  record->ranOn = std::this_thread::get_id();
  record->order = gTasksRun++;
}

TEST_F(IdleQueueThreads, TasksQueuedFromAnotherThreadRunOnTheMainThreadInQueueOrder) {
  constexpr int Tasks = 100;
  std::vector<TaskRecord> records(Tasks);
  gTasksRun = 0;
  std::thread producer([&] {
    for (int k = 0; k < Tasks; ++k) {
      // Commands queued between the tasks keep their place among them.
      if (k % 10 == 0) MGlobal::executeCommandOnIdle("print \"command\\n\";");
      MGlobal::executeTaskOnIdle(recordTask, &records[k],
                                 k % 2 ? MGlobal::kHighIdlePriority : MGlobal::kLowIdlePriority);
    }
  });
  int drained = mimpl::Session::get().idle.run();
  producer.join();
  drained += mimpl::Session::get().idle.run();
  EXPECT_EQ(drained, Tasks + Tasks / 10);
  for (int k = 0; k < Tasks; ++k) {
    EXPECT_EQ(records[k].ranOn, std::this_thread::get_id()) << k;
    EXPECT_EQ(records[k].order, k);
  }
  EXPECT_EQ(MGlobal::executeTaskOnIdle(nullptr, nullptr), MS::kInvalidParameter);
}

}  // namespace
