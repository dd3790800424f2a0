#include "data/compare/LocaleRules.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using fq::Value;

namespace {

// Sets TZ for a test's life, and puts back what was there.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), was_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (had_)
            qputenv("TZ", was_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray was_;
};

// The quick reading of a date gives what Qt's reading gives, or leaves the
// text to Qt: in zones with and without changes of offset, on the days of a
// change, and on text that is no date or in another form.
TEST(LocaleRules, QuickDatesAreTheMillisecondsQtReads)
{
    struct Case {
        const char* text;
        bool quick; // read without Qt
    };
    const Case cases[] = {
        {"2023-11-14 22:13:21", true},
        {"2023-11-14T22:13:21", true},
        {"2023-11-14", true},
        {"2023-11-14 22:13", true},
        {"2023-11-14 22:13:21.123", true},
        {"2023-11-14T22:13:21.007", true},
        {"1969-12-31 23:59:59", true},
        {"1900-01-01", true},
        {"0001-01-01 00:00:00", true},
        {"9999-12-31 23:59:59.999", true},
        {"2024-02-29", true},
        {"2023-03-25 23:30:00", true},
        {"2023-10-30 00:00:00", true},
        {"2023-11-14T22:13:21.5", false},
        {"2023-11-14 22:13:21.123456", false},
        {"2023-11-14T22:13:21Z", false},
        {"2023-11-14T22:13:21+02:00", false},
        {"22:13:21", false},
        {"2024/06/01", false},
        {"2024/06/01 10:15:00", false},
        {" 2023-11-14 ", false},
        {"2023-02-30", false},
        {"2023-13-01", false},
        {"2023-11-14 24:00:00", false},
        {"2023-11-14 23:60:00", false},
        {"0000-01-01", false},
        {"2023-1-14", false},
        {"20231114", false},
        {"2023-11-14x22:13:21", false},
        {"not a date", false},
        {"", false},
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe"}) {
        const TimeZoneScope scope(zone);
        const fq::LocaleRules rules;
        for (const Case& c : cases) {
            const auto quick = rules.isoDateMsecs(c.text);
            EXPECT_EQ(c.quick, quick.has_value()) << zone << ": " << c.text;
            if (!quick)
                continue;
            const auto qt = fq::databaseDateTime(Value(QString(c.text)));
            ASSERT_TRUE(qt.has_value()) << zone << ": " << c.text;
            EXPECT_EQ(qt->toMSecsSinceEpoch(), *quick) << zone << ": " << c.text;
        }
    }
}

// On the day a zone's offset changes, Qt reads each time: the hour that is
// skipped or repeated is its to resolve.
TEST(LocaleRules, QuickDatesLeaveTheDaysOfAChangeOfOffsetToQt)
{
    const TimeZoneScope scope("Europe/Berlin");
    const fq::LocaleRules rules;
    const auto offset = [](const char* text) { return fq::databaseDateTime(Value(QString(text)))->offsetFromUtc(); };
    if (offset("2023-01-01") == offset("2023-07-01"))
        GTEST_SKIP() << "no zone data for Europe/Berlin";
    for (const char* text : {"2023-03-26 02:30:00", "2023-03-26 12:00:00", "2023-10-29 02:30:00"})
        EXPECT_FALSE(rules.isoDateMsecs(text).has_value()) << text;
    EXPECT_TRUE(rules.isoDateMsecs("2023-03-27 02:30:00").has_value());
}

} // namespace
