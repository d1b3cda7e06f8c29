// Worker threads that run the bands of one parallel step. The calling thread takes part, so a pool
// of n threads keeps n - 1 workers. A step stops handing out bands once its stop flag is set; every
// band is either finished or untouched, so an interrupted step can be resumed band by band.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mvn::engine {

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs fn(band) for every band whose done[band] is 0 and sets done[band] to 1 when it finished.
  // Returns true when every band is done, false when `stop` ended the step early. An exception thrown by
  // a band ends the step and is thrown again here once no thread runs a band any more.
  bool run(const std::function<void(int band)>& fn, std::vector<uint8_t>& done, const std::atomic<bool>& stop);

 private:
  struct Step {
    const std::function<void(int)>* fn = nullptr;
    std::vector<uint8_t>* done = nullptr;
    const std::vector<int>* pending = nullptr;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;  // the first exception, written by the thread that set `failed`
  };

  void workerLoop();
  static void work(Step& step);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  Step* step_ = nullptr;
  uint64_t generation_ = 0;
  int busy_ = 0;
  bool exit_ = false;
};

}  // namespace mvn::engine
