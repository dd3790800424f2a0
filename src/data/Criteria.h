#pragma once

#include "data/Field.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <optional>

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

// How values compare under a locale: text in the locale's collation,
// ignoring case. Injected like the clock, so tests fix the locale; a sort or
// a search sets one up and uses it for every row.
class LocaleRules {
public:
    // By default the program's locale, which is the system's unless set.
    explicit LocaleRules(const QLocale& locale = QLocale());

    int compareText(const QString& a, const QString& b) const;
    QCollatorSortKey textSortKey(const QString& text) const;

private:
    QCollator collator_;
};

// Parses "field op value" where op is =, <>, <, >, <=, >= or like, and value
// is 'text', #date#, or bare. Raises fq::Error when the text does not parse.
Criterion parseCriterion(const QString& text);

// Whether a cell of the given ADO type matches. A like without a wildcard
// compares for equality in the field's own type.
bool criterionMatches(const Criterion& criterion, const Value& cell, int fieldType,
                      const LocaleRules& rules = LocaleRules());

// A cell prepared once for sorting, so that a sort of many rows neither
// parses dates nor collates text again for every comparison. Nulls come
// first, then numbers and dates, then text by the locale's collation.
struct SortKey {
    int rank = 0;  // 0 null, 1 number or date, 2 text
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
