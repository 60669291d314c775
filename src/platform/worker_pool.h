// Threads started once that share the parts of one job at a time with the thread that hands it in,
// so that a frame's drawing does not start threads of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pallvane {

class WorkerPool {
 public:
  // `workers` threads besides the callers of Run; fewer where the system gives fewer.
  explicit WorkerPool(int32_t workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // How many parts can run at once: the workers and the calling thread.
  int32_t Parallelism() const { return static_cast<int32_t>(threads_.size()) + 1; }

  // Runs part(k) for every k in [0, parts) on the workers and the calling thread, and returns when
  // all have ended; the first exception a part throws is thrown here then. One job at a time.
  void Run(int32_t parts, const std::function<void(int32_t)>& part);

  // The same, where the calling thread first runs `first` (if not empty) while the workers start
  // on the parts: for work that must stay on the caller's thread. `first` must not run a job on
  // this pool (it would wait for itself). An exception from `first` is thrown once the parts have
  // ended.
  void Run(int32_t parts, const std::function<void(int32_t)>& part,
           const std::function<void()>& first);

 private:
  void Work();
  void TakeParts();

  std::mutex runMutex_;  // one job at a time
  std::mutex mutex_;     // guards everything below
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int32_t)>* job_ = nullptr;
  int32_t parts_ = 0;
  int32_t next_ = 0;        // the next part to take
  int32_t unfinished_ = 0;  // parts not yet ended
  uint64_t generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

// The pool of the graphs' drawing: as many threads as the machine has cores, at most 8 in all,
// started at the first use.
WorkerPool& DrawingPool();

}  // namespace pallvane
