/*
 * Builds, parses and evaluates the criteria of a Find. buildFindCriterion writes the text with the
 * delimiter that suits the field type, parseCriterion splits such text into a Criterion, and
 * CriterionMatcher picks one way of comparing when it is constructed and applies it to each cell
 * given to matches(). Text that does not parse raises an error before a cell is looked at. The
 * matcher keeps a reference to its LocaleRules, which must outlive it.
 */
#include "data/compare/Criteria.h"

#include "common/Error.h"
#include "data/TypeCodes.h"

#include <array>
#include <utility>

namespace fq {

namespace {

Error badCriterion(const QString& text)
{
    return Error("The find criterion \"" + text
                 + "\" cannot be read: write it as field, operator (=, <>, <, >, <=, >=, like) and value.");
}

struct OperatorText {
    const char* text;
    Criterion::Op op;
};

// Longer operators first, so "<=" is not read as "<".
constexpr std::array<OperatorText, 7> Operators = {{
    {" like ", Criterion::Op::Like},
    {" <> ", Criterion::Op::NotEqual},
    {" <= ", Criterion::Op::LessEqual},
    {" >= ", Criterion::Op::GreaterEqual},
    {" = ", Criterion::Op::Equal},
    {" < ", Criterion::Op::Less},
    {" > ", Criterion::Op::Greater},
}};

bool likeMatches(const Criterion& c, const Value& cell)
{
    const QString text = cellText(cell);
    if (c.prefixWildcard && c.suffixWildcard)
        return text.contains(c.value, Qt::CaseInsensitive);
    if (c.suffixWildcard)
        return text.startsWith(c.value, Qt::CaseInsensitive);
    return text.endsWith(c.value, Qt::CaseInsensitive);
}

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

} // namespace

QString GetCriteriaDelimiter(int typeCode)
{
    switch (typeCode) {
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: case adDBFileTime:
        return "#";
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adIDispatch:
    case adError: case adBoolean: case adVariant: case adIUnknown: case adDecimal: case adTinyInt:
    case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adBigInt:
    case adUnsignedBigInt: case adFileTime: case adGUID: case adBinary: case adNumeric:
    case adUserDefined: case adPropVariant: case adVarNumeric: case adVarBinary: case adLongVarBinary:
        return "";
    default:
        // Every character type, adLongVarWChar included: without the quotes a
        // long text column, which every SQLite TEXT column is, could never match.
        return "'";
    }
}

QString buildFindCriterion(const QString& field, int typeCode, const QString& value)
{
    const QString d = GetCriteriaDelimiter(typeCode);
    // Dates and bare values get no wildcard, so Id like 5 is later compared for equality.
    if (d != "'")
        return field + " like " + d + value + d;
    // O'Brien in the field Name gives Name like 'O''Brien*'. QString::replace changes its string
    // in place, hence the copy of value.
    return field + " like '" + QString(value).replace("'", "''") + "*'";
}

Criterion parseCriterion(const QString& text)
{
    Criterion c;
    const QString trimmed = text.trimmed();
    qsizetype at = -1;
    qsizetype length = 0;
    for (const OperatorText& op : Operators) {
        const qsizetype i = trimmed.indexOf(QLatin1String(op.text), 0, Qt::CaseInsensitive);
        // The leftmost operator wins, whatever its place in the table: Name = 'a < b' splits at
        // index 4, not at the < found at index 9. The blanks belong to the operator, so Name='x'
        // is rejected.
        if (i > 0 && (at < 0 || i < at)) {
            at = i;
            length = static_cast<qsizetype>(qstrlen(op.text));
            c.op = op.op;
        }
    }
    if (at < 0)
        throw badCriterion(text);
    c.field = trimmed.left(at).trimmed();
    if (c.field.startsWith('[') && c.field.endsWith(']') && c.field.size() >= 2)
        c.field = c.field.mid(1, c.field.size() - 2);
    QString value = trimmed.mid(at + length).trimmed();
    // Tested while the delimiters are still on, so Name = '' passes and stands for empty text.
    if (c.field.isEmpty() || value.isEmpty())
        throw badCriterion(text);

    const QChar first = value.front();
    if (first == '\'' || first == '#') {
        if (value.size() < 2 || value.back() != first)
            throw badCriterion(text);
        value = value.mid(1, value.size() - 2);
        if (first == '\'') {
            // A quote inside the value must be doubled; a lone one breaks the quoting.
            QString unquoted;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == '\'') {
                    if (i + 1 >= value.size() || value[i + 1] != '\'')
                        throw badCriterion(text);
                    // Skips the first quote of the pair; the append below takes the second, so
                    // O''Brien becomes O'Brien.
                    ++i;
                }
                unquoted += value[i];
            }
            value = unquoted;
            c.delimiter = Criterion::Delimiter::Quote;
        } else {
            c.delimiter = Criterion::Delimiter::Hash;
        }
    } else if (value.contains('\'') || value.contains('#') || value.contains(' ')) {
        // A bare value is a single word. Id = 5 and No = 3 fails here, since everything after the
        // first operator counts as the value.
        throw badCriterion(text);
    }

    if (c.op == Criterion::Op::Like) {
        auto isWildcard = [](QChar ch) { return ch == '*' || ch == '%'; };
        // The end is looked at first, so a lone * counts as a suffix wildcard with an empty value.
        // '*abc*' gives abc with both flags set; 'a*b' and '**' are rejected below.
        if (!value.isEmpty() && isWildcard(value.back())) {
            c.suffixWildcard = true;
            value.chop(1);
        }
        if (!value.isEmpty() && isWildcard(value.front())) {
            c.prefixWildcard = true;
            value.remove(0, 1);
        }
        if (value.contains('*') || value.contains('%'))
            throw badCriterion(text);
        if (c.prefixWildcard && c.suffixWildcard && value.isEmpty())
            throw badCriterion(text);
    }
    c.value = value;
    return c;
}

CriterionMatcher::CriterionMatcher(Criterion criterion, int fieldType, const LocaleRules& rules)
    : criterion_(std::move(criterion)), rules_(rules)
{
    const Criterion& c = criterion_;
    // The order of these tests decides. A wildcard beats the field type, so like '20*' on a number
    // field tests the cell's text. For Date and Number either the field type or the delimiter is
    // enough, which leaves Text for quoted values in other fields.
    if (c.op == Criterion::Op::Like && (c.prefixWildcard || c.suffixWildcard)) {
        kind_ = Kind::Pattern;
    } else if (isDateType(fieldType) || c.delimiter == Criterion::Delimiter::Hash) {
        kind_ = Kind::Date;
        date_ = rules.dateTime(c.value);
    } else if (isNumericType(fieldType) || c.delimiter == Criterion::Delimiter::None) {
        kind_ = Kind::Number;
        number_ = rules.number(c.value);
    }
}

bool CriterionMatcher::matches(const Value& cell) const
{
    // Null matches no operator, not even <>.
    if (cell.isNull())
        return false;
    int order = 0;
    switch (kind_) {
    case Kind::Pattern:
        return likeMatches(criterion_, cell);
    case Kind::Date: {
        // A date that cannot be read, in the criterion or in the cell, fails every operator, <>
        // included.
        if (!date_)
            return false;
        const auto d = rules_.dateTime(cell);
        if (!d)
            return false;
        order = *d < *date_ ? -1 : (*date_ < *d ? 1 : 0);
        break;
    }
    case Kind::Number: {
        // If either side is not a number, the two are compared as text instead of failing as dates
        // do.
        const auto n = number_ ? rules_.number(cell) : std::nullopt;
        order = n ? sign(*n - *number_) : rules_.compareText(cellText(cell), criterion_.value);
        break;
    }
    case Kind::Text:
        order = rules_.compareText(cellText(cell), criterion_.value);
        break;
    }
    switch (criterion_.op) {
    case Criterion::Op::Equal:
    case Criterion::Op::Like:
        return order == 0;
    case Criterion::Op::NotEqual:
        return order != 0;
    case Criterion::Op::Less:
        return order < 0;
    case Criterion::Op::Greater:
        return order > 0;
    case Criterion::Op::LessEqual:
        return order <= 0;
    case Criterion::Op::GreaterEqual:
        return order >= 0;
    }
    return false;
}

bool criterionMatches(const Criterion& criterion, const Value& cell, int fieldType, const LocaleRules& rules)
{
    // The matcher refers to rules but is gone when this statement ends, so the temporary from the
    // default argument lives long enough.
    return CriterionMatcher(criterion, fieldType, rules).matches(cell);
}

} // namespace fq
