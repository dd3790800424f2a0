#include "data/compare/LocaleRules.h"
#include "data/compare/SortKey.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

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

// The locales the keys are checked in: the default order, German (this
// suite's other locale), the C locale's stand-in, and locales whose rules
// touch ASCII: contractions ("aa", "ch", "cs", "dzs"), French's backward
// accents, Turkish's dotted and dotless i, Japanese's own order of scripts.
std::vector<QLocale> keyLocales()
{
    return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
            QLocale::c(), QLocale(QLocale::Danish, QLocale::Denmark), QLocale(QLocale::Czech, QLocale::CzechRepublic),
            QLocale(QLocale::Hungarian, QLocale::Hungary), QLocale(QLocale::French, QLocale::Canada),
            QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::Japanese, QLocale::Japan),
            QLocale(QLocale::Welsh, QLocale::UnitedKingdom)};
}

// Text where an order could go wrong: case, accents, punctuation, digits,
// spaces, the empty text, equal and long shared beginnings, and other
// characters after an ASCII beginning.
const char* const trickyTexts[] = {
    "", " ", "  ", "a", "A", "b", "B", "z", "Z", "0", "9", "a0", "a9", "aa", "Aa", "AA", "ab", "a b", "a-b", "a_b",
    "a.b", "a,b", "a'b", "ab ", " ab", "a  b", "-", "_", "~", "!", "\"", "#", "$", "%", "&", "(", ")", "*", "+",
    "/", ":", ";", "<", "=", ">", "?", "@", "[", "\\", "]", "^", "`", "{", "|", "}", "co-op", "coop", "co op",
    "Coop", "COOP", "a1", "a10", "a2", "A10", "10", "100", "2", "customer 1", "customer 10", "customer 100",
    "customer 1000000", "customer 9999999", "Customer 1000000", "customer 1000000 ", "customer 10000000",
    "the quick brown fox jumps over the lazy dog 1", "The quick brown fox jumps over the lazy dog 2",
    "the quick brown fox jumps over the lazy dog", "the quick brown fox jumps over the lazy dog!",
    "Muller", "Müller", "Mueller", "MULLER", "Mull", "Mullerz", "Straße", "Strasse", "strasse", "Strassf",
    "Émilie", "emilie", "Emilie", "Emiliè", "Eve", "zoë", "Zoe", "zoe", "zoe\u0301", "ch", "Ch", "cH", "CH", "c",
    "h", "ci", "cz", "hz", "aa", "Aaa", "ab\u00e5", "cs", "ccs", "dz", "dzs", "ll", "ly", "i", "I", "ı", "İ",
    "Ii", "iI", "ff", "ng", "rh", "th", "customer 1\u00b7", "l\u00b7l", "l.l", "東京", "a東京", "customer 東京",
    "😀", "a😀", "x\tb", "x\nb", "abc\u00a0def",
};

std::string keyOf(const fq::LocaleRules& rules, std::string_view text, bool collator)
{
    std::string key;
    std::u16string scratch;
    if (collator)
        rules.appendCollatorTextKey(text, key, scratch);
    else
        rules.appendTextKey(text, key, scratch);
    return key;
}

// Keys made from the table of ASCII weights are the collator's own bytes:
// for the tricky texts, every text of two printable ASCII characters, and
// random ASCII text of every length up to past the table's longest.
TEST(LocaleRules, TextKeysAreTheCollatorsBytes)
{
    std::vector<std::string> texts(std::begin(trickyTexts), std::end(trickyTexts));
    for (char c = 0x20; c < 0x7f; ++c) {
        for (char d = 0x20; d < 0x7f; ++d)
            texts.push_back({c, d});
    }
    std::mt19937 random(38);
    for (int i = 0; i < 4000; ++i) {
        // Letters, digits and space most of the time, any printable ASCII
        // (and now and then a control character) the rest.
        const std::size_t length = random() % 300;
        std::string text;
        for (std::size_t j = 0; j < length; ++j) {
            const unsigned pick = random() % 100;
            text += pick < 60 ? static_cast<char>('a' + random() % 26)
                : pick < 75   ? static_cast<char>('A' + random() % 26)
                : pick < 85   ? static_cast<char>('0' + random() % 10)
                : pick < 92   ? ' '
                : pick < 99   ? static_cast<char>(0x21 + random() % 94)
                              : static_cast<char>(random() % 32);
        }
        texts.push_back(text);
    }
    for (const QLocale& locale : keyLocales()) {
        const fq::LocaleRules rules(locale);
        for (const std::string& text : texts)
            ASSERT_EQ(keyOf(rules, text, false), keyOf(rules, text, true))
                << locale.name().toStdString() << ": " << text;
    }
}

// The table is in use where the locale allows it, and leaves to ICU text
// that is not all ASCII, that is too long, and the characters a locale's
// own rules join or split.
TEST(LocaleRules, AsciiTextIsKeyedFromTheTableWhereTheLocaleAllows)
{
    struct Case {
        QLocale locale;
        const char* text;
        bool fromTable;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale danish(QLocale::Danish, QLocale::Denmark);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    const std::string longText(300, 'x');
    const Case cases[] = {
        {english, "customer 1234567", true},
        {english, "", true},
        {english, "Co-op, Ltd. (#1) ~ A_b@c.d", true},
        {german, "Strasse 9", true},
        {QLocale::c(), "Zoe", true},
        {english, "Müller", false},
        {german, "Straße", false},
        {english, "customer 東京", false},
        {english, "x\tb", false},
        {english, longText.c_str(), false},
        {danish, "bb", true},
        {danish, "aa", false},
        {danish, "a", false},
        {czech, "x", true},
        {czech, "ch", false},
        {czech, "h", false},
    };
    for (const Case& c : cases) {
        const fq::LocaleRules rules(c.locale);
        EXPECT_EQ(c.fromTable, rules.keysFromTable(c.text)) << c.locale.name().toStdString() << ": " << c.text;
    }
}

// Two texts' keys order them as the collator compares them, whichever way
// each key was made: a key from the table that put a character in the
// wrong place, or a beginning that decided what the rest should, shows
// here as a pair out of order.
TEST(LocaleRules, TextKeysOrderTextAsTheCollatorCompares)
{
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (const QLocale& locale : keyLocales()) {
        const fq::LocaleRules rules(locale);
        std::vector<std::string> keys;
        for (const char* text : trickyTexts) {
            fq::SortKeys one;
            one.addText(text, rules);
            keys.emplace_back(one[0]);
        }
        const auto count = static_cast<std::ptrdiff_t>(std::size(trickyTexts));
        for (std::ptrdiff_t a = 0; a < count; ++a) {
            for (std::ptrdiff_t b = 0; b < count; ++b) {
                const int collated =
                    rules.compareText(QString::fromUtf8(trickyTexts[a]), QString::fromUtf8(trickyTexts[b]));
                EXPECT_EQ(sign(collated),
                          sign(fq::compareKeyBytes(keys[static_cast<std::size_t>(a)],
                                                   keys[static_cast<std::size_t>(b)])))
                    << locale.name().toStdString() << ": \"" << trickyTexts[a] << "\" against \"" << trickyTexts[b]
                    << '"';
            }
        }
    }
}

} // namespace
