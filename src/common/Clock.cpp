/*
 * Supplies the local time and the separators that timestamps are written with. systemClock and
 * RegionalSettings::system read the machine, while the format functions work purely on what they
 * are given, so a fixed time and fixed settings give the same text on each run.
 */
#include "common/Clock.h"

#include <QDateTime>
#include <QLocale>

#include <clocale>
#include <cstring>

namespace fq {

namespace {

class SystemClock : public Clock {
public:
    LocalDateTime now() const override
    {
        // Read once, so that date and time belong to the same instant even at midnight.
        const QDateTime t = QDateTime::currentDateTime();
        const QDate d = t.date();
        const QTime h = t.time();
        return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()};
    }
};

QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }

// The first character of a format that is neither a letter nor a digit.
QString firstSeparator(const QString& format, const QString& fallback)
{
    // Spaces and quotes are passed over too: "d. M. yyyy" gives ".".
    for (const QChar c : format) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != '\'')
            return QString(c);
    }
    return fallback;
}

bool isPlainLocale(const char* name)
{
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0
        || std::strncmp(name, "C.", 2) == 0;
}

} // namespace

const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

RegionalSettings RegionalSettings::system()
{
    RegionalSettings regional;
    // A null locale only asks for the current setting and changes nothing.
    const char* timeLocale = std::setlocale(LC_TIME, nullptr);
    const char* env = std::getenv("LC_ALL");
    if (env == nullptr || *env == '\0')
        env = std::getenv("LC_TIME");
    if (env == nullptr || *env == '\0')
        env = std::getenv("LANG");
    // Both the process locale and the environment must be plain; a process that still runs under C
    // with LANG set to de_DE.UTF-8 goes on to the system locale.
    const bool plain = isPlainLocale(timeLocale) && (env == nullptr || isPlainLocale(env));
    if (plain)
        return regional;
    const QLocale locale = QLocale::system();
    regional.dateSeparator = firstSeparator(locale.dateFormat(QLocale::ShortFormat), "/");
    regional.timeSeparator = firstSeparator(locale.timeFormat(QLocale::ShortFormat), ":");
    regional.decimalSeparator = locale.decimalPoint();
    return regional;
}

QString formatDate(const LocalDateTime& t, const RegionalSettings& regional)
{
    return QString::number(t.year).rightJustified(4, '0') + regional.dateSeparator
         + twoDigits(t.month) + regional.dateSeparator + twoDigits(t.day);
}

QString formatTime(const LocalDateTime& t, const RegionalSettings& regional)
{
    return twoDigits(t.hour) + regional.timeSeparator + twoDigits(t.minute)
         + regional.timeSeparator + twoDigits(t.second);
}

QString generationTimestamp(const LocalDateTime& t, const RegionalSettings& regional)
{
    return formatDate(t, regional) + " " + formatTime(t, regional);
}

} // namespace fq
