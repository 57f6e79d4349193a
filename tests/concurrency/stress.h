// Helpers of the concurrency tests: start many threads at once, bound the
// run in time, and keep the work small enough for sanitizers and qemu-user.
#ifndef ZV_TESTS_CONCURRENCY_STRESS_H
#define ZV_TESTS_CONCURRENCY_STRESS_H

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace stress {

// Enough threads to contend on any core count, few enough for TSan.
constexpr int kThreads = 8;

// Runs body(index) on `threads` threads released together, and returns once
// all have finished.
inline void RunTogether(int threads, const std::function<void(int)> &body) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  }
  while (ready.load() != threads) std::this_thread::yield();
  go.store(true);
  for (auto &th : pool) th.join();
}

// A background thread that calls step() until stopped; stops on destruction.
class Background {
 public:
  explicit Background(std::function<void()> step)
      : thread_([this, step] {
          while (!stop_.load()) {
            step();
            std::this_thread::yield();
          }
        }) {}
  ~Background() { Stop(); }
  void Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Wall-clock bound for a loop: every test ends by itself, whatever the
// machine's speed, and asserts on what it did rather than on how fast.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds budget)
      : end_(std::chrono::steady_clock::now() + budget) {}
  bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace stress

#endif  // ZV_TESTS_CONCURRENCY_STRESS_H
