#include "common/UsableCores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace fq {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    // More CPUs than a cpu_set_t holds: the machine's count is the best left.
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

} // namespace fq
