// Clang's thread-safety attributes, and a mutex and scoped lock that carry
// them: clang then checks that what a lock guards is touched only while it is
// held. Other compilers see plain code.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define TORVIK_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TORVIK_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) TORVIK_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY TORVIK_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(lock) TORVIK_THREAD_ATTRIBUTE(guarded_by(lock))
#define REQUIRES(...) TORVIK_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TORVIK_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TORVIK_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TORVIK_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))

namespace common {

// A mutex whose holders clang tracks. A function that must be called with it
// held says REQUIRES(it) and may let it go for a while with unlock()/lock().
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { native_.lock(); }
  void unlock() RELEASE() { native_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex native_;
};

// Holds a Mutex for its scope, and waits on condition variables with it.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex &mutex) ACQUIRE(mutex) : lock_(mutex.native_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock &) = delete;
  MutexLock &operator=(const MutexLock &) = delete;

  // Lets the mutex go for a while, and takes it back.
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }
  // Waits for a notification (or a spurious wake-up): callers loop on their condition.
  void wait(std::condition_variable &condition) { condition.wait(lock_); }
  // As wait(), giving up at `deadline`; false once it has passed.
  bool wait_until(std::condition_variable &condition, std::chrono::steady_clock::time_point deadline) {
    return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace common
