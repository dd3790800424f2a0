#pragma once

#include "data/Field.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace fq {

// A Find criterion: field, operator, value. Parsed once, then evaluated on
// the rows; it is never sent to a database.
struct Criterion {
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };
    enum class Delimiter { None, Quote, Hash };

    QString field;
    Op op = Op::Equal;
    Delimiter delimiter = Delimiter::None;
    QString value;           // without delimiters and wildcards
    bool prefixWildcard = false;  // like '*abc'
    bool suffixWildcard = false;  // like 'abc*'
};

// How values compare and read under a locale: text in the locale's
// collation, ignoring case; numbers and dates in the database's forms and,
// besides them, in the locale's own. Injected like the clock, so tests fix
// the locale; a sort or a search sets one up and uses it for every row.
class LocaleRules {
public:
    // By default the program's locale, which is the system's unless set.
    explicit LocaleRules(const QLocale& locale = QLocale());

    int compareText(const QString& a, const QString& b) const;
    QCollatorSortKey textSortKey(const QString& text) const;

    // "1234.5" or "1e3", then the locale's form: "1.234,5" in German,
    // "1,234.5" in English, where "1,5" is no number.
    std::optional<double> number(const Value& v) const;
    // ISO forms ("2024-01-31", "2024/01/31 10:15:00", "10:15:00"), then the
    // locale's short and long date formats, alone or with a time, and its
    // times: "31.01.2024", "31.1.24 10:15", "31. Januar 2024" in German.
    std::optional<QDateTime> dateTime(const Value& v) const;

private:
    struct DateFormat {
        QString format;
        bool twoDigitYear = false;
    };

    QLocale locale_;
    QCollator collator_;
    std::vector<DateFormat> dateFormats_;  // none under C or POSIX
};

// Parses "field op value" where op is =, <>, <, >, <=, >= or like, and value
// is 'text', #date#, or bare. Raises fq::Error when the text does not parse.
Criterion parseCriterion(const QString& text);

// A criterion set to test the cells of one field of the given ADO type: its
// value is read once, as a date, a number or text. A like without a wildcard
// compares for equality in the field's own type.
class CriterionMatcher {
public:
    CriterionMatcher(Criterion criterion, int fieldType, const LocaleRules& rules);
    bool matches(const Value& cell) const;

private:
    enum class Kind { Pattern, Date, Number, Text };

    Criterion criterion_;
    const LocaleRules& rules_;
    Kind kind_ = Kind::Text;
    std::optional<QDateTime> date_;
    std::optional<double> number_;
};

// Whether one cell matches; a search over many cells keeps one matcher.
bool criterionMatches(const Criterion& criterion, const Value& cell, int fieldType,
                      const LocaleRules& rules = LocaleRules());

// A cell prepared once for sorting, so that a sort of many rows neither
// parses dates nor collates text again for every comparison. Nulls come
// first, then numbers and dates, then text by the locale's collation.
struct SortKey {
    int rank = 0;  // 0 null, 1 number or date, 2 text
    // The length of the text the key was made from, in UTF-16 units: what a
    // collation key's memory grows with, for a sort that must fit a budget.
    int textLength = 0;
    double number = 0;
    std::optional<QCollatorSortKey> text;
};
SortKey sortKey(const Value& cell, int fieldType, const LocaleRules& rules);
int compareSortKeys(const SortKey& a, const SortKey& b);

bool isDateType(int adoType);
bool isNumericType(int adoType);

// The Find delimiter for a field's ADO type code: "#" for dates, "'" for
// every character type, none for the rest.
QString GetCriteriaDelimiter(int typeCode);

} // namespace fq
