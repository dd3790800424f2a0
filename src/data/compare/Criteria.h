#pragma once

#include "data/Field.h"
#include "data/compare/LocaleRules.h"

#include <QDateTime>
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

// The Find delimiter for a field's ADO type code: "#" for dates, "'" for
// every character type, none for the rest.
QString GetCriteriaDelimiter(int typeCode);

// What Find searches for when the user answers with value in a field of the
// given type: "field like 'value*'" for text, the value between "#" for
// dates, bare for the rest. A quote in a quoted value is doubled, so
// parseCriterion gives the value back as typed.
QString buildFindCriterion(const QString& field, int typeCode, const QString& value);

} // namespace fq
