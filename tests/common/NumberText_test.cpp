/*
 * Compares writeNumberG15 with the standard library's general conversion at 15 significant digits,
 * first on chosen edge values and then on 300000 pseudo-random ones. Both results are compared as
 * text, so NaN and the sign of zero are covered too.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string fast(double d)
{
    // The longest result has 22 characters, such as -1.23456789012345e-308. The function returns
    // the end of what it wrote, so no terminating zero is needed.
    char text[32];
    return std::string(text, fq::writeNumberG15(text, d));
}

// What the standard library's own "%.15g" conversion writes.
std::string reference(double d)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15).ptr);
}

TEST(NumberText, WritesWhatPrintfsG15Writes)
{
    // Includes both sides of each change of notation: 1e14 is written out while 1e15 becomes
    // 1e+15, and 0.0001 stays while 0.00001 becomes 1e-05. 9999999999999999.0 rounds up to 1e+16.
    const double cases[] = {
        0.0, -0.0, 1, -1, 0.1, 0.5, 1.5, 2.25, 10, 100, 1e14, 1e15, 1e16, 123456789012345.0,
        1234567890123456.0, 0.0001, 0.00001, 0.000123, 1.23e-5, 1e-300, 5e-324, 1e300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 0.30000000000000004,
        1.0 / 3, 2.0 / 3, 99999999999999.9, 999999999999999.0, 9999999999999999.0, 0.1 + 0.2, 3.14159,
        12.5, 1234.5678, -0.000099, 42e20, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::nan(""),
    };
    for (const double d : cases)
        EXPECT_EQ(fast(d), reference(d)) << d;
}

TEST(NumberText, AgreesOnManyValuesOfEveryKind)
{
    // The fixed seed gives the same values in each run, so the index printed on a failure is
    // enough to find the value again.
    std::mt19937_64 random(15);
    for (int i = 0; i < 300000; ++i) {
        double d = 0;
        switch (i % 3) {
        case 0: {  // any bits: every exponent, long fractions
            const std::uint64_t bits = random();
            std::memcpy(&d, &bits, sizeof d);
            break;
        }
        case 1:  // money and measures: a few decimals
            d = static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 100.0;
            break;
        default:  // ratios of small numbers, at every scale
            // Adding 1 keeps the divisor from being zero; the power of ten runs from -20 to 19.
            d = static_cast<double>(random() % 100000) / static_cast<double>(random() % 997 + 1)
                * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        }
        ASSERT_EQ(fast(d), reference(d)) << i;
    }
}

} // namespace
