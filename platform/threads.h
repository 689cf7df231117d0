// What the export's threads share: the lock and the wait by which they hand
// work on, and how many cores the process may run on. On Windows the lock
// and the wait are the system's slim reader/writer lock and condition
// variable, which wait on an address in the process and take no kernel
// object; MinGW's thread library makes a semaphore of each wait. Elsewhere
// they are the standard library's.
#pragma once

#include <mutex>

#ifndef _WIN32
#include <condition_variable>
#endif

namespace ruvuvov1 {

#ifdef _WIN32
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    friend class Condition;
    void* lock_ = nullptr;  // an SRWLOCK, which is one pointer and starts as zero
};

class Condition {
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    void notify_one();
    void notify_all();
    template <typename Done>
    void wait(std::unique_lock<Mutex>& lock, Done done) {
        while (!done()) Wait(*lock.mutex());
    }

private:
    void Wait(Mutex& mutex);
    void* condition_ = nullptr;  // a CONDITION_VARIABLE, likewise
};
#else
using Mutex = std::mutex;
using Condition = std::condition_variable;
#endif

// Whether the platform gives the process threads of its own: a web page's
// WebAssembly, opened from the disk, has none (threads need the page served
// with cross-origin isolation), and does every task on its one thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Readies the C library's allocator for threads that allocate at once:
// called first in main(), before any thread is made.
void PrepareAllocatorForThreads();

// The cores this process may run on (its affinity, which a user or a
// container may narrow), at least 1; 1 where it has no threads.
unsigned UsableCores();

}  // namespace ruvuvov1
