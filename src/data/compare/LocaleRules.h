#pragma once

#include "data/Field.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace fq {

// How values compare and read under a locale: text in the locale's
// collation, ignoring case; numbers and dates in the database's forms and,
// besides them, in the locale's own. Injected like the clock, so tests fix
// the locale; a sort or a search sets one up and uses it for every row,
// from several threads at once if need be (its methods only read).
class LocaleRules {
public:
    // By default the program's locale, which is the system's unless set.
    explicit LocaleRules(const QLocale& locale = QLocale());

    const QLocale& locale() const { return locale_; }

    int compareText(const QString& a, const QString& b) const;
    // Appends the collation key of utf8 to out: bytes that compare as
    // compareText compares the texts, ending in the one zero byte they hold.
    // scratch is the caller's, so that many keys cost no allocation each.
    // Short text of the ASCII characters the locale gives a weight of their
    // own is keyed from a table of those weights, without ICU; the bytes
    // are ICU's either way.
    void appendTextKey(std::string_view utf8, std::string& out, std::u16string& scratch) const;
    // The same key made by ICU whatever the text: what the table is held to.
    void appendCollatorTextKey(std::string_view utf8, std::string& out, std::u16string& scratch) const;
    // Whether appendTextKey keys utf8 from the table.
    bool keysFromTable(std::string_view utf8) const;

    // "1234.5" or "1e3", then the locale's form: "1.234,5" in German,
    // "1,234.5" in English, where "1,5" is no number.
    std::optional<double> number(const Value& v) const;
    // ISO forms ("2024-01-31", "2024/01/31 10:15:00", "10:15:00"), then the
    // locale's short and long date formats, alone or with a time, and its
    // times: "31.01.2024", "31.1.24 10:15", "31. Januar 2024" in German.
    std::optional<QDateTime> dateTime(const Value& v) const;

    // The milliseconds since the epoch of a local date in the form SQLite
    // writes ("2024-01-31", "2024-01-31 10:15", "2024-01-31T10:15:00.250"),
    // as databaseDateTime reads it, without Qt's parsing: a sort makes one
    // for every row. None for any other form, and on a day whose offset from
    // UTC changes; the caller then asks databaseDateTime.
    std::optional<qint64> isoDateMsecs(std::string_view utf8) const;

private:
    struct DateFormat {
        QString format;
        bool twoDigitYear = false;
    };

    QLocale locale_;
    QCollator collator_;
    // The ICU collator QCollator wraps, set up as Qt sets up its own: keys
    // are made from it straight into a caller's buffer.
    std::shared_ptr<UCollator> keyCollator_;
    // The weights appendTextKey keys ASCII text from, read off keyCollator_
    // once per locale in the process.
    struct TextKeyTable;
    std::shared_ptr<const TextKeyTable> keyTable_;
    std::vector<DateFormat> dateFormats_;  // none under C or POSIX
    // Each local day's offset from UTC, as Qt gives it, found once a day:
    // Qt's conversion of a local time costs about a microsecond.
    struct DayOffsets;
    std::shared_ptr<DayOffsets> dayOffsets_;
};

// A value in the database's own forms: a number stored as one or its text
// ("1234.5", "1e3"); a date in an ISO form. None otherwise.
std::optional<double> databaseNumber(const Value& v);
std::optional<QDateTime> databaseDateTime(const Value& v);

// A cell as text: a blob's bytes as Latin-1, anything else as Qt writes it.
QString cellText(const Value& v);

} // namespace fq
