#include "platform/threads.h"

#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <thread>

namespace ruvuvov1 {

void PrepareAllocatorForThreads() {
#if defined(__GLIBC__)
    // glibc grows each thread's heap a page or so at a time, each step an
    // mprotect() that takes the process's memory-map lock from every thread
    // faulting in its pages: beside a WOS file, fifteen threads took it 5,000
    // times and waited for it a third of the run. It grows 32 MB a step here,
    // reserved only: a page is used when it is touched.
    mallopt(M_TOP_PAD, 32 << 20);
#endif
}

unsigned UsableCores() {
    if constexpr (!kHasThreads) return 1;
#ifdef __linux__
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace ruvuvov1
