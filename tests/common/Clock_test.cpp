/*
 * Checks how a date and time become the stamp text and where the separators come from. A table
 * drives the formatting functions with chosen separators; the other tests feed in a fixed clock
 * and read the system settings under a plain locale.
 */
#include "common/Clock.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct StampCase {
    fq::LocalDateTime at;
    QString dateSeparator;
    QString timeSeparator;
    QString expected;
};

TEST(GenerationTimestamp, UsesTheRegionalSeparatorsAndFixedWidths)
{
    // The year 999 shows that the year is padded to four digits, as the other parts are to two.
    const StampCase cases[] = {
        {{2026, 3, 4, 5, 6, 7}, "/", ":", "2026/03/04 05:06:07"},
        {{2026, 3, 4, 5, 6, 7}, ".", "-", "2026.03.04 05-06-07"},
        {{2026, 3, 4, 5, 6, 7}, "-", ".", "2026-03-04 05.06.07"},
        {{2024, 12, 31, 23, 59, 59}, "/", ":", "2024/12/31 23:59:59"},
        {{999, 1, 1, 0, 0, 0}, "/", ":", "0999/01/01 00:00:00"},
    };
    for (const StampCase& c : cases) {
        fq::RegionalSettings regional;
        regional.dateSeparator = c.dateSeparator;
        regional.timeSeparator = c.timeSeparator;
        EXPECT_EQ(c.expected, fq::generationTimestamp(c.at, regional));
        // The date takes the first 10 characters, index 10 is the blank and the time starts at 11.
        // This holds while each separator is one character long.
        EXPECT_EQ(c.expected.left(10), fq::formatDate(c.at, regional));
        EXPECT_EQ(c.expected.mid(11), fq::formatTime(c.at, regional));
    }
}

TEST(GenerationTimestamp, AFixedClockAnswersItsTime)
{
    const fq::FixedClock clock({2026, 3, 4, 5, 6, 7});
    EXPECT_EQ("2026/03/04 05:06:07", fq::generationTimestamp(clock.now(), fq::RegionalSettings{}));
}

TEST(RegionalSettings, PlainLocaleGivesSlashColonAndPoint)
{
    // An unset variable and an empty one both read as empty through qgetenv(), so being unset is
    // recorded apart as nullopt.
    const std::optional<QByteArray> old =
        qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine.
    // It applies to the whole process, so it is put back once the settings are read.
    qputenv("LC_ALL", "C");
    const fq::RegionalSettings regional = fq::RegionalSettings::system();
    if (old)
        qputenv("LC_ALL", *old);
    else
        qunsetenv("LC_ALL");
    EXPECT_EQ("/", regional.dateSeparator);
    EXPECT_EQ(":", regional.timeSeparator);
    EXPECT_EQ(".", regional.decimalSeparator);
}

} // namespace
