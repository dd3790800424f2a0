#pragma once

#include <QString>

namespace fq {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// Injected wherever "now" is written into a file, so tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The local wall clock.
const Clock& systemClock();

// A clock that always answers the same time; for tests and reproducible runs.
class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime at) : at_(at) {}
    LocalDateTime now() const override { return at_; }

private:
    LocalDateTime at_;
};

// The separators of the user's regional settings, injected like the clock.
struct RegionalSettings {
    QString dateSeparator = "/";
    QString timeSeparator = ":";
    QString decimalSeparator = ".";

    // Read from the process locale (LC_TIME, LC_NUMERIC). Under C or POSIX
    // the separators are "/", ":" and ".".
    static RegionalSettings system();
};

// "yyyy/MM/dd", "HH:mm:ss" and "yyyy/MM/dd HH:mm:ss" with the given separators.
QString formatDate(const LocalDateTime& t, const RegionalSettings& regional);
QString formatTime(const LocalDateTime& t, const RegionalSettings& regional);
QString generationTimestamp(const LocalDateTime& t, const RegionalSettings& regional);

} // namespace fq
