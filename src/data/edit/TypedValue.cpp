/*
 * Turns the text typed for a field into a TypedValue: either the value to keep or, with no value,
 * the message that refuses it. readTypedValue trims the text and picks a reading by the field's
 * type code. Whole numbers and decimals are tried in the C locale's form before the locale's own,
 * and whole numbers too large for 64 bits, like decimals, stay as digit text so that nothing is
 * rounded.
 */
#include "data/edit/RowEdits.h"

#include "data/TypeCodes.h"
#include "data/compare/LocaleRules.h"

#include <QRegularExpression>

namespace fq {

namespace {

bool isWholeNumberType(int t)
{
    switch (t) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adBoolean:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(int t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }

TypedValue refused(const QString& typed, const QString& what)
{
    return {std::nullopt, "\"" + typed + "\" is not " + what + "."};
}

// Digits with at most one point, as the C locale writes them, or the same in
// the locale's form (its group separators and decimal point): the exact
// digits, point as ".". None for anything else.
std::optional<QString> exactDigits(const QString& text, const QLocale& locale)
{
    static const QRegularExpression plain(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)");
    if (plain.match(text).hasMatch())
        return text.startsWith('+') ? text.mid(1) : text;
    // The locale's own reading proves its grouping ("1,2,3" is none).
    bool ok = false;
    locale.toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    // In a German locale "1.234,50" loses its group point and becomes "1234.50". The separators
    // must go before the decimal point is replaced, or the new point would be removed with them.
    QString digits = text;
    digits.remove(locale.groupSeparator());
    digits.replace(locale.decimalPoint(), ".");
    digits.replace(locale.negativeSign(), "-");
    if (plain.match(digits).hasMatch())
        return digits.startsWith('+') ? digits.mid(1) : digits;
    return std::nullopt;
}

std::optional<qint64> wholeNumber(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const qint64 c = text.toLongLong(&ok);
    if (ok)
        return c;
    const qint64 local = locale.toLongLong(text, &ok);
    if (ok)
        return local;
    return std::nullopt;
}

} // namespace

TypedValue readTypedValue(const QString& typed, const Field& field, const LocaleRules& rules)
{
    const int type = field.type;
    const QString text = typed.trimmed();
    const QLocale locale = rules.locale();
    // Tested before the whole numbers: isWholeNumberType counts adBoolean too and would let 7
    // through.
    if (type == adBoolean) {
        if (text == "1" || text.compare("true", Qt::CaseInsensitive) == 0)
            return {Value(qint64(1)), {}};
        if (text == "0" || text.compare("false", Qt::CaseInsensitive) == 0)
            return {Value(qint64(0)), {}};
        return refused(typed, "true or false (1 or 0)");
    }
    if (isWholeNumberType(type)) {
        if (const auto n = wholeNumber(text, locale))
            return {Value(*n), {}};
        // Past 64 bits (PostgreSQL's numeric keys, MariaDB's unsigned
        // bigint): its exact digits, which the database reads.
        if (const auto digits = exactDigits(text, locale); digits && !digits->contains('.'))
            return {Value(*digits), {}};
        return refused(typed, "a whole number");
    }
    // Digit text rather than a double, so "0.10" keeps its last zero.
    if (isDecimalType(type) || field.numberText) {
        if (const auto digits = exactDigits(text, locale))
            return {Value(*digits), {}};
        return refused(typed, "a number");
    }
    if (type == adDouble || type == adSingle) {
        if (const auto n = rules.number(Value(text)))
            return {Value(*n), {}};
        return refused(typed, "a number");
    }
    if (isDateType(type)) {
        const auto when = rules.dateTime(Value(text));
        if (!when)
            return refused(typed, type == adDBTime ? "a time" : "a date");
        // Milliseconds are written only when there are some: 12:30:15 stays as it is, 12:30:15.250
        // keeps its three digits.
        const bool fraction = when->time().msec() != 0;
        if (type == adDBDate)
            return {Value(when->date().toString("yyyy-MM-dd")), {}};
        if (type == adDBTime)
            return {Value(when->time().toString(fraction ? "HH:mm:ss.zzz" : "HH:mm:ss")), {}};
        return {Value(when->toString(fraction ? "yyyy-MM-dd HH:mm:ss.zzz" : "yyyy-MM-dd HH:mm:ss")), {}};
    }
    if (isBinaryType(type)) {
        QString hex = text;
        if (hex.startsWith("0x", Qt::CaseInsensitive))
            hex = hex.mid(2);
        static const QRegularExpression hexDigits("^([0-9A-Fa-f]{2})*$");
        // fromHex skips characters that are not hex digits, so stray ones and an odd count must be
        // caught here. "0x0a1b" gives the two bytes 0A and 1B, "0x" alone an empty array.
        if (!hexDigits.match(hex).hasMatch())
            return refused(typed, "bytes in hexadecimal digits (0x0a1b...)");
        return {Value(QByteArray::fromHex(hex.toLatin1())), {}};
    }
    // Any other type keeps the spaces around the text: typed goes in, not the trimmed copy.
    return {Value(typed), {}};
}

} // namespace fq
