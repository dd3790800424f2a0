#include "common/UsableCores.h"

#include "data/rows/SortWork.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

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

TEST(UsableCores, CountsTheCpusTheThreadMayRunOnAndTheSortUsesNoMore)
{
    for (const int count : {1, 2}) {
        const Affinity affinity(count);
        if (!affinity.ok())
            GTEST_SKIP() << "this machine lets the test use fewer than " << count << " CPUs";
        EXPECT_EQ(fq::usableCores(), count);
        EXPECT_EQ(fq::sorting::sortThreads(), count);
    }
}

} // namespace
