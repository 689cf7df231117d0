#include "platform/threads.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace ruvuvov1 {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

static PSRWLOCK AsLock(void*& lock) { return reinterpret_cast<PSRWLOCK>(&lock); }

void Mutex::lock() { AcquireSRWLockExclusive(AsLock(lock_)); }
bool Mutex::try_lock() { return TryAcquireSRWLockExclusive(AsLock(lock_)) != 0; }

void Mutex::unlock() { ReleaseSRWLockExclusive(AsLock(lock_)); }

void Condition::notify_one() { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_)); }
void Condition::notify_all() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_)); }
void Condition::Wait(Mutex& mutex) {
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&condition_), AsLock(mutex.lock_), INFINITE, 0);
}

// The C runtime's heap takes no process-wide lock to grow.
void PrepareAllocatorForThreads() {}

unsigned UsableCores() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace ruvuvov1
