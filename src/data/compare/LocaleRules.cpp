#include "data/compare/LocaleRules.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace fq {

namespace {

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

} // namespace

std::optional<double> databaseNumber(const Value& v)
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

std::optional<QDateTime> databaseDateTime(const Value& v)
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

QString cellText(const Value& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

LocaleRules::LocaleRules(const QLocale& locale)
    : locale_(locale), collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator sets itself up on first use; done here, so that a sort
    // making keys on several threads at once only ever reads it.
    collator_.sortKey(QString());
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
        const QString plain = plainSpaces(format);
        for (const DateFormat& known : dateFormats_) {
            if (known.format == plain)
                return;
        }
        dateFormats_.push_back({plain, twoDigitYear});
    };
    for (const DateFormat& date : dates) {
        add(date.format, date.twoDigitYear);
        for (const QString& time : times)
            add(date.format + ' ' + time, date.twoDigitYear);
    }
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
    if (const auto n = databaseNumber(v))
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
    if (const auto iso = databaseDateTime(v))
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

} // namespace fq
