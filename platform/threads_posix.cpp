#include "platform/threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace ruvuvov1 {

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
