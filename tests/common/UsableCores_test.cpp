/*
 * Narrows the thread to one CPU, then two, and checks that usableCores reports the same number.
 */
#include "common/UsableCores.h"

#include "support/Affinity.h"

#include <gtest/gtest.h>

namespace {

TEST(UsableCores, CountsTheCpusTheThreadMayRunOn)
{
    for (const int count : {1, 2}) {
        const fqtest::Affinity affinity(count);
        if (!affinity.ok())
            GTEST_SKIP() << "this machine lets the test use fewer than " << count << " CPUs";
        EXPECT_EQ(fq::usableCores(), count);
    }
}

} // namespace
