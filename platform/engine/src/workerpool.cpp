#include "workerpool.h"

namespace mvn::engine {

WorkerPool::WorkerPool(int threads) {
  for (int k = 1; k < threads; ++k) workers_.emplace_back([this] { workerLoop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    exit_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void WorkerPool::work(Step& step) {
  for (;;) {
    if (step.stop->load(std::memory_order_relaxed) || step.failed.load(std::memory_order_relaxed)) return;
    size_t k = step.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= step.pending->size()) return;
    int band = (*step.pending)[k];
    try {
      (*step.fn)(band);
    } catch (...) {
      if (!step.failed.exchange(true)) step.failure = std::current_exception();
      return;
    }
    // Each band owns its own byte; the step's end is synchronised through the pool mutex.
    (*step.done)[band] = 1;
  }
}

void WorkerPool::workerLoop() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return exit_ || generation_ != seen; });
    if (exit_) return;
    seen = generation_;
    Step* step = step_;
    if (!step) continue;  // woke after the step it was meant for had ended
    ++busy_;
    lock.unlock();
    work(*step);
    lock.lock();
    if (--busy_ == 0) finished_.notify_all();
  }
}

bool WorkerPool::run(const std::function<void(int)>& fn, std::vector<uint8_t>& done, const std::atomic<bool>& stop) {
  std::vector<int> pending;
  for (size_t band = 0; band < done.size(); ++band)
    if (!done[band]) pending.push_back(static_cast<int>(band));
  if (pending.empty()) return true;

  Step step;
  step.fn = &fn;
  step.done = &done;
  step.pending = &pending;
  step.stop = &stop;
  bool parallel = !workers_.empty() && pending.size() > 1;
  if (parallel) {
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = &step;
    ++generation_;
  }
  if (parallel) wake_.notify_all();
  work(step);
  if (parallel) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Wait until no worker is inside the step any more; one that wakes later finds no step.
    finished_.wait(lock, [&] { return busy_ == 0; });
    step_ = nullptr;
  }
  if (step.failure) std::rethrow_exception(step.failure);
  for (int band : pending)
    if (!done[band]) return false;
  return true;
}

}  // namespace mvn::engine
