#pragma once

#include "data/Field.h"

#include <QString>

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

// Whether a cell of the given ADO type matches. A like without a wildcard
// compares for equality in the field's own type.
bool criterionMatches(const Criterion& criterion, const Value& cell, int fieldType);

// Orders two cells of a field of the given type: numbers as numbers, dates as
// dates, text by the locale's collation; null first. Returns <0, 0 or >0.
int compareCells(const Value& a, const Value& b, int fieldType);

bool isDateType(int adoType);
bool isNumericType(int adoType);

} // namespace fq
