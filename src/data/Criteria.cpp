/*
 * Turns the text of a find criterion into its parts, tests cells against it, and gives cells keys
 * to sort by. parseCriterion splits the text; CriterionMatcher then settles once, from the field's
 * type and the value's delimiter, whether to compare as pattern, date, number or text, and
 * converts each cell to suit. LocaleRules supplies the collator and the reading of locale dates
 * and numbers. Sorting takes its own path: sortKey ranks and converts a cell, and compareSortKeys
 * orders two such keys.
 */
#include "data/Criteria.h"

#include "common/Error.h"

#include <QCollator>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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
    // Tried in order, and the first that fits wins. A bare time such as "10:20:30" fits only the
    // last one and gets Qt's default date, 1 January 1900, so two bare times compare by time of
    // day.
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

// A locale's date or time format as people type it: one or two digits for
// day, month and hour ("1.2." as well as "01.02."), the year in yearDigits
// digits, and no time zone.
QString typedFormat(const QString& format, int yearDigits)
{
    // Works on runs of one letter: with yearDigits 4, "dd.MM.yy" becomes "d.M.yyyy", and "HH:mm:ss
    // t" becomes "H:mm:ss", the trim taking the space the dropped zone leaves. Minutes and seconds
    // keep both digits.
    QString typed;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == '\'') {  // quoted text stays as it is
            const qsizetype close = format.indexOf('\'', i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            typed += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == 'y')
            typed += QString(yearDigits, 'y');
        else if (run == 2 && (c == 'd' || c == 'M' || c == 'H' || c == 'h'))
            typed += c;
        else if (c != 't')
            typed += format.mid(i, run);
        i += run;
    }
    return typed.trimmed();
}

// "dddd, d. MMMM yyyy" without the weekday, which people leave out.
QString withoutWeekday(const QString& format)
{
    static const QRegularExpression weekday(R"(dddd[^A-Za-z']*|[^A-Za-z']*dddd$)");
    return QString(format).remove(weekday).trimmed();
}

// Newer locale data puts a no-break space before AM or PM and between
// groups; people type a plain one.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
}

QString cellText(const Value& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

bool likeMatches(const Criterion& c, const Value& cell)
{
    // Needs at least one wildcard flag set, as the constructor of CriterionMatcher sees to: with
    // neither, the last line would test the end of the text. c.value has lost its wildcards by
    // now, so "Sm*" arrives as "Sm" with suffixWildcard.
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
    : locale_(locale), collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    if (locale.language() == QLocale::C)
        return;  // no formats of its own: the ISO ones only

    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const DateFormat dates[] = {
        {typedFormat(shortDate, 4)},
        {typedFormat(shortDate, 2), true},
        {typedFormat(longDate, 4)},
        {typedFormat(withoutWeekday(longDate), 4)},
    };
    const QString times[] = {
        typedFormat(locale.timeFormat(QLocale::ShortFormat), 4),
        typedFormat(locale.timeFormat(QLocale::LongFormat), 4),
    };
    auto add = [this](const QString& format, bool twoDigitYear) {
        // dateTime puts the typed text through plainSpaces as well; changing just one side would
        // keep a format with a no-break space from fitting. Formats that come out the same are
        // kept once, under the first one's twoDigitYear.
        const QString plain = plainSpaces(format);
        for (const DateFormat& known : dateFormats_) {
            if (known.format == plain)
                return;
        }
        dateFormats_.push_back({plain, twoDigitYear});
    };
    // Each of the four dates is added alone and with both times, then the times alone: at most 4 +
    // 8 + 2 = 14 formats.
    for (const DateFormat& date : dates) {
        add(date.format, date.twoDigitYear);
        for (const QString& time : times)
            add(date.format + ' ' + time, date.twoDigitYear);
    }
    // A bare time gets the year 1900 from Qt. With twoDigitYear false it stays there, on the same
    // day as the times asDate reads; moved by 100 years, the two could not be compared.
    for (const QString& time : times)
        add(time, false);
}

int LocaleRules::compareText(const QString& a, const QString& b) const
{
    return collator_.compare(a, b);
}

QCollatorSortKey LocaleRules::textSortKey(const QString& text) const
{
    return collator_.sortKey(text);
}

std::optional<double> LocaleRules::number(const Value& v) const
{
    // The plain reading goes first: under a German locale "1.234" is 1.234, not 1234. "1.234,5"
    // fails here and is read below by the locale as 1234.5.
    if (const auto n = asNumber(v))
        return n;
    if (v.isNull() || locale_.language() == QLocale::C)
        return std::nullopt;
    bool ok = false;
    const double d = locale_.toDouble(v.toString().trimmed(), &ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

std::optional<QDateTime> LocaleRules::dateTime(const Value& v) const
{
    if (const auto iso = asDate(v))
        return iso;
    if (v.isNull())
        return std::nullopt;
    const QString text = plainSpaces(v.toString().trimmed());
    for (const DateFormat& f : dateFormats_) {
        QDateTime t = locale_.toDateTime(text, f.format);
        if (!t.isValid())
            continue;
        // Qt puts a two-digit year in the 1900s; 00 to 29 mean 2000 to 2029.
        if (f.twoDigitYear && t.date().year() < 1930)
            t = t.addYears(100);
        return t;
    }
    return std::nullopt;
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
        // Each operator includes its spaces, so "Age>5" is refused. The leftmost one wins and
        // later ones belong to the value: in "Name = 'a <> b'", " <> " is found first at 9, then "
        // = " at 4 replaces it.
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
            // 'O''Brien' arrives here as O''Brien; at the first quote of the pair i steps onto the
            // second, which is the one appended, giving O'Brien. 'O'Brien' is refused.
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
        // The end is looked at before the start, so a lone "*" sets suffixWildcard and leaves an
        // empty value, which every text starts with. Two of them set both flags and are refused
        // further down.
        if (!value.isEmpty() && isWildcard(value.back())) {
            c.suffixWildcard = true;
            value.chop(1);
        }
        if (!value.isEmpty() && isWildcard(value.front())) {
            c.prefixWildcard = true;
            value.remove(0, 1);
        }
        // likeMatches can test only the start, the end or the presence of one text, so a wildcard
        // left in the middle, as in "a*b", has no way to be matched.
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
    // Text counts as a number only in a numeric field. There "9" comes before "10"; in a text
    // field both stay text and "10" comes first.
    if (cell.typeId() != QMetaType::QString || isNumericType(fieldType)) {
        if (const auto n = asNumber(cell)) {
            key.rank = 1;
            key.number = *n;
            return key;
        }
    }
    key.rank = 2;
    const QString text = cellText(cell);
    key.textLength = static_cast<int>(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    key.text = rules.textSortKey(text);
    return key;
}

int compareSortKeys(const SortKey& a, const SortKey& b)
{
    // Ranks decide first, so a number is never set against a collation key, and text is
    // dereferenced only when both sides have rank 2, for which sortKey fills it. Both keys must
    // come from the same LocaleRules, as keys of different collators have no common order.
    if (a.rank != b.rank)
        return a.rank - b.rank;
    if (a.rank == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.rank == 2)
        return a.text->compare(*b.text);
    return 0;
}

CriterionMatcher::CriterionMatcher(Criterion criterion, int fieldType, const LocaleRules& rules)
    : criterion_(std::move(criterion)), rules_(rules)
{
    const Criterion& c = criterion_;
    // The order of the tests matters. A wildcard pattern is matched as text whatever the field's
    // type; a # value makes even a text field compare as dates, and an unquoted value makes it
    // compare as numbers. "like" without a wildcard goes by these rules too and acts as "=".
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
    // Null matches nothing, not even under <>, as in SQL.
    if (cell.isNull())
        return false;
    int order = 0;
    switch (kind_) {
    case Kind::Pattern:
        return likeMatches(criterion_, cell);
    case Kind::Date: {
        // A criterion date that cannot be read matches no cell, and a cell that cannot be read as
        // a date is left out, under <> as well.
        if (!date_)
            return false;
        const auto d = rules_.dateTime(cell);
        if (!d)
            return false;
        order = *d < *date_ ? -1 : (*date_ < *d ? 1 : 0);
        break;
    }
    case Kind::Number: {
        // Chosen cell by cell: against 10, the cell "9" gives sign(9 - 10) = -1, while "n/a" is
        // compared as text. If the criterion's own value is no number, every cell is compared as
        // text.
        const auto n = number_ ? rules_.number(cell) : std::nullopt;
        order = n ? sign(*n - *number_) : rules_.compareText(cellText(cell), criterion_.value);
        break;
    }
    case Kind::Text:
        order = rules_.compareText(cellText(cell), criterion_.value);
        break;
    }
    // order is below, at or above 0 as the cell is less than, equal to or greater than the
    // criterion's value. The collator ignores case, so "anna" equals "Anna".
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
    // Converts the criterion's value anew on each call; for many cells, one CriterionMatcher kept
    // by the caller does that once.
    return CriterionMatcher(criterion, fieldType, rules).matches(cell);
}

} // namespace fq
