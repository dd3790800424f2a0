#include "data/Criteria.h"

#include "common/Error.h"

#include <QCollator>
#include <QDateTime>
#include <QRegularExpression>

#include <array>
#include <cmath>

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

std::optional<double> asNumber(const Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
        || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

std::optional<QDateTime> asDate(const Value& v)
{
    if (v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    for (const auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime t = QDateTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    static const std::array<const char*, 6> formats = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd", "HH:mm:ss"};
    for (const char* format : formats) {
        QDateTime t = QDateTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return t;
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d.startOfDay();
    }
    return std::nullopt;
}

// Under C or POSIX no language was chosen, and Qt's collator then compares
// code points, putting "Émilie" after "Zoe". English is collated in the
// Unicode default order, untailored, so it stands in.
QLocale collationLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

QString cellText(const Value& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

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

LocaleRules::LocaleRules(const QLocale& locale)
    : collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int LocaleRules::compareText(const QString& a, const QString& b) const
{
    return collator_.compare(a, b);
}

QCollatorSortKey LocaleRules::textSortKey(const QString& text) const
{
    return collator_.sortKey(text);
}

bool isDateType(int t)
{
    return t == adDate || t == adDBDate || t == adDBTime || t == adDBTimeStamp || t == adDBFileTime;
}

bool isNumericType(int t)
{
    switch (t) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency:
    case adBoolean: case adDecimal: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt: case adNumeric: case adVarNumeric:
        return true;
    default:
        return false;
    }
}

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

Criterion parseCriterion(const QString& text)
{
    Criterion c;
    const QString trimmed = text.trimmed();
    qsizetype at = -1;
    qsizetype length = 0;
    for (const OperatorText& op : Operators) {
        const qsizetype i = trimmed.indexOf(QLatin1String(op.text), 0, Qt::CaseInsensitive);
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
        throw badCriterion(text);
    }

    if (c.op == Criterion::Op::Like) {
        auto isWildcard = [](QChar ch) { return ch == '*' || ch == '%'; };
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

SortKey sortKey(const Value& cell, int fieldType, const LocaleRules& rules)
{
    SortKey key;
    if (cell.isNull())
        return key;
    if (isDateType(fieldType)) {
        if (const auto d = asDate(cell)) {
            key.rank = 1;
            key.number = static_cast<double>(d->toMSecsSinceEpoch());
            return key;
        }
    }
    if (cell.typeId() != QMetaType::QString || isNumericType(fieldType)) {
        if (const auto n = asNumber(cell)) {
            key.rank = 1;
            key.number = *n;
            return key;
        }
    }
    key.rank = 2;
    key.text = rules.textSortKey(cellText(cell));
    return key;
}

int compareSortKeys(const SortKey& a, const SortKey& b)
{
    if (a.rank != b.rank)
        return a.rank - b.rank;
    if (a.rank == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.rank == 2)
        return a.text->compare(*b.text);
    return 0;
}

bool criterionMatches(const Criterion& c, const Value& cell, int fieldType, const LocaleRules& rules)
{
    if (cell.isNull())
        return false;
    if (c.op == Criterion::Op::Like && (c.prefixWildcard || c.suffixWildcard))
        return likeMatches(c, cell);

    const Value target(c.value);
    int order;
    if (isDateType(fieldType) || c.delimiter == Criterion::Delimiter::Hash) {
        const auto dc = asDate(cell), dt = asDate(target);
        if (!dc || !dt)
            return false;
        order = *dc < *dt ? -1 : (*dt < *dc ? 1 : 0);
    } else if (isNumericType(fieldType) || c.delimiter == Criterion::Delimiter::None) {
        const auto nc = asNumber(cell), nt = asNumber(target);
        if (nc && nt)
            order = sign(*nc - *nt);
        else
            order = rules.compareText(cellText(cell), c.value);
    } else {
        order = rules.compareText(cellText(cell), c.value);
    }
    switch (c.op) {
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

} // namespace fq
