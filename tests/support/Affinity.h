#pragma once

#include <sched.h>

namespace fqtest {

// Restricts this thread to the first count CPUs it may use, and puts its
// affinity back when it goes.
class Affinity {
public:
    explicit Affinity(int count)
    {
        CPU_ZERO(&before_);
        ok_ = ::sched_getaffinity(0, sizeof before_, &before_) == 0 && CPU_COUNT(&before_) >= count;
        if (!ok_)
            return;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        }
        ok_ = ::sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~Affinity()
    {
        if (ok_)
            ::sched_setaffinity(0, sizeof before_, &before_);
    }
    bool ok() const { return ok_; }

private:
    cpu_set_t before_;
    bool ok_ = false;
};

} // namespace fqtest
