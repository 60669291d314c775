/*
 * Run publishes a job under mutex_, wakes the workers and then takes parts itself through the same
 * TakeParts loop they use. Whoever ends the last part signals done_, on which Run waits before it
 * returns or rethrows. runMutex_ is held for the whole of Run, so the job fields describe a single
 * job at a time.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace pallvane {

WorkerPool::WorkerPool(int32_t workers) {
  for (int32_t k = 0; k < workers; ++k) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {  // no thread to be had: the callers do more themselves
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The flag is set under the mutex first, so a worker about to wait cannot miss it; the threads
  // must be joined before the members they use are destroyed.
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Run(int32_t parts, const std::function<void(int32_t)>& part) {
  Run(parts, part, {});
}

void WorkerPool::Run(int32_t parts, const std::function<void(int32_t)>& part,
                     const std::function<void()>& first) {
  if (parts <= 0) {
    if (first) first();
    return;
  }
  const std::lock_guard one(runMutex_);
  {
    const std::lock_guard lock(mutex_);
    // Only a pointer is kept: the caller's function outlives the job because Run waits until
    // unfinished_ is 0.
    job_ = &part;
    parts_ = parts;
    next_ = 0;
    unfinished_ = parts;
    failure_ = nullptr;
    ++generation_;
  }
  // A single part without `first` is left to the calling thread, sparing the wake-up.
  if (parts > 1 || first) wake_.notify_all();
  std::exception_ptr failure;
  if (first) {
    try {
      first();
    } catch (...) {  // the parts are still waited for: they may use what the caller holds
      failure = std::current_exception();
    }
  }
  TakeParts();
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
    if (!failure) failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

// Parts are taken one at a time until none is left.
void WorkerPool::TakeParts() {
  for (;;) {
    const std::function<void(int32_t)>* job = nullptr;
    int32_t k = 0;
    {
      const std::lock_guard lock(mutex_);
      // A worker that wakes late finds no job or no part left and goes back to waiting.
      if (job_ == nullptr || next_ >= parts_) return;
      job = job_;
      k = next_++;
    }
    std::exception_ptr failure;
    try {
      (*job)(k);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    if (failure && !failure_) failure_ = failure;
    if (--unfinished_ == 0) done_.notify_all();
  }
}

void WorkerPool::Work() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Comparing generations lets a worker join a job announced while it was busy, and keeps it
      // from spinning on one it has already seen.
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    TakeParts();
  }
}

WorkerPool& DrawingPool() {
  // hardware_concurrency() may read a system file, so it is asked once.
  constexpr unsigned kMaxThreads = 8;
  // An unknown core count is reported as 0 and becomes 1, giving no workers; 16 cores give 8 - 1 =
  // 7 besides the caller.
  static WorkerPool pool(
      static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads)) - 1);
  return pool;
}

}  // namespace pallvane
