// Small helpers for the blocking tests: a stopwatch and a lock held on
// another thread until released.
#ifndef ZV_TESTS_PLAYBACK_SYNC_TIMING_HELPERS_H
#define ZV_TESTS_PLAYBACK_SYNC_TIMING_HELPERS_H

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace testing_sync {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  int64_t ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Locks on its own thread when constructed (returns once the lock is held)
// and unlocks on that thread at Release() or destruction. Release() may be
// called from a third thread.
class HeldElsewhere {
 public:
  HeldElsewhere(std::function<void()> lock, std::function<void()> unlock) {
    std::future<void> isLocked = locked_.get_future();
    std::future<void> released = release_.get_future();
    thread_ = std::thread([this, lock, unlock, released = std::move(released)]() mutable {
      lock();
      locked_.set_value();
      released.wait();
      unlock();
    });
    isLocked.wait();
  }
  HeldElsewhere(const HeldElsewhere &) = delete;
  HeldElsewhere &operator=(const HeldElsewhere &) = delete;
  ~HeldElsewhere() { Release(); }
  void Release() {
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> locked_;
  std::promise<void> release_;
  std::thread thread_;
};

}  // namespace testing_sync

#endif  // ZV_TESTS_PLAYBACK_SYNC_TIMING_HELPERS_H
