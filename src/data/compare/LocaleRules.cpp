#include "data/compare/LocaleRules.h"

#include "common/Error.h"

#include <QRegularExpression>

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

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

constexpr qint64 MsecsADay = qint64(86400) * 1000;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The digits at text[from, from + count) as a number; -1 when one is not a digit.
int digitsAt(std::string_view text, std::size_t from, std::size_t count)
{
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// One slot a day, picked by the day's number: a slot holds the day in its
// high half and its offset in seconds, or that the day has two, in its low.
// Threads making keys at once read and fill the slots without a lock; a
// slot another day took is found again.
struct LocaleRules::DayOffsets {
    static constexpr std::size_t Slots = 4096;
    static constexpr quint32 Empty = 0;
    static constexpr quint32 Changes = 1;
    static constexpr qint64 OffsetBias = qint64(1) << 30;
    std::array<std::atomic<quint64>, Slots> days{};
};

std::optional<qint64> LocaleRules::isoDateMsecs(std::string_view text) const
{
    // yyyy-MM-dd, then [T ]HH:mm, then :ss, then .zzz: nothing else.
    const std::size_t n = text.size();
    if (n != 10 && n != 16 && n != 19 && n != 23)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int dayOfMonth = digitsAt(text, 8, 2);
    if (year < 1 || !QDate::isValid(year, month, dayOfMonth))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (n > 10) {
        if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':')
            return std::nullopt;
        hour = digitsAt(text, 11, 2);
        minute = digitsAt(text, 14, 2);
        if (n > 16) {
            if (text[16] != ':')
                return std::nullopt;
            second = digitsAt(text, 17, 2);
        }
        if (n > 19) {
            if (text[19] != '.')
                return std::nullopt;
            msec = digitsAt(text, 20, 3);
        }
        if (!QTime::isValid(hour, minute, second, msec))
            return std::nullopt;
    }
    const qint64 day = daysFromCivil(year, month, dayOfMonth);
    const qint64 wall = day * MsecsADay + ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;

    std::atomic<quint64>& slot = dayOffsets_->days[static_cast<std::size_t>(day) % DayOffsets::Slots];
    quint64 held = slot.load(std::memory_order_relaxed);
    if (held == 0 || static_cast<quint32>(held >> 32) != static_cast<quint32>(day)) {
        // The offsets at the day's first and last millisecond: the same
        // when no change of offset falls in the day.
        const QDate date(year, month, dayOfMonth);
        const qint64 first = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch() - day * MsecsADay;
        const qint64 last = QDateTime(date, QTime(23, 59, 59, 999)).toMSecsSinceEpoch() - (day + 1) * MsecsADay + 1;
        const bool one = first == last && first % 1000 == 0 && std::abs(first / 1000) < DayOffsets::OffsetBias;
        const quint32 code = one ? static_cast<quint32>(first / 1000 + DayOffsets::OffsetBias) : DayOffsets::Changes;
        held = quint64(static_cast<quint32>(day)) << 32 | code;
        slot.store(held, std::memory_order_relaxed);
    }
    const quint32 code = static_cast<quint32>(held);
    if (code == DayOffsets::Changes)
        return std::nullopt;
    return wall + (static_cast<qint64>(code) - DayOffsets::OffsetBias) * 1000;
}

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

namespace {

// The name ICU knows a locale's collation by.
std::string collatorName(const QLocale& locale) { return locale.bcp47Name().replace('-', '_').toStdString(); }

// Appends ICU's key of utf8 to out; scratch holds its UTF-16.
void appendCollatorKey(const UCollator* collator, std::string_view utf8, std::string& out, std::u16string& scratch)
{
    // UTF-16 for the collator; text that is not UTF-8 is read as Qt reads it.
    scratch.resize(std::max(scratch.size(), utf8.size() + 1));
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(scratch.data()), static_cast<int32_t>(scratch.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        scratch.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
        length = static_cast<int32_t>(text.size());
    }
    const std::size_t start = out.size();
    // A key takes about two bytes a character at this strength.
    std::size_t room = 16 + 3 * static_cast<std::size_t>(length);
    for (;;) {
        out.resize(start + room);
        const int32_t size =
            ucol_getSortKey(collator, reinterpret_cast<const UChar*>(scratch.data()), length,
                            reinterpret_cast<uint8_t*>(out.data() + start), static_cast<int32_t>(room));
        if (size <= 0)
            throw Error("The collator could not make a sort key.");
        if (static_cast<std::size_t>(size) <= room) {
            out.resize(start + static_cast<std::size_t>(size));
            return;
        }
        room = static_cast<std::size_t>(size);
    }
}

} // namespace

// Most text a sort meets is short ASCII, and ICU writes the key of such
// text character by character where each character has one collation
// element of its own: a primary weight written whole (ICU shortens a run of
// primaries sharing a compressible first byte; these share none), a common
// secondary weight, and no part in a contraction, an expansion or a context
// ("ch" in Czech, "aa" in Danish). The key of n such characters is then
// their primary weights one after another, and after them what every such
// text of n characters ends in: the level separator, n common secondaries
// as ICU compresses them, the zero byte. Both are read off the collator
// once, and every pair of the characters is keyed both ways to confirm it:
// a character whose pair differs leaves the table, whose keys are thus the
// collator's own bytes.
struct LocaleRules::TextKeyTable {
    static constexpr std::size_t LongestText = 256;
    struct Weight {
        std::array<char, 4> bytes{};
        std::size_t length = 0; // 0: not in the table
    };
    std::array<Weight, 256> weights{};
    std::vector<std::string> ends; // ends[n]: after the weights of n characters

    // Appends utf8's key when every character is in the table.
    bool append(std::string_view utf8, std::string& out) const
    {
        if (utf8.size() >= ends.size())
            return false;
        std::array<char, 4 * LongestText> primaries;
        std::size_t length = 0;
        for (const char c : utf8) {
            const Weight& weight = weights[static_cast<unsigned char>(c)];
            if (weight.length == 0)
                return false;
            std::memcpy(primaries.data() + length, weight.bytes.data(), weight.bytes.size());
            length += weight.length;
        }
        out.append(primaries.data(), length);
        out.append(ends[utf8.size()]);
        return true;
    }

    static std::shared_ptr<const TextKeyTable> read(const UCollator* collator);
    static std::shared_ptr<const TextKeyTable> of(const UCollator* collator, const std::string& name);
};

std::shared_ptr<const LocaleRules::TextKeyTable> LocaleRules::TextKeyTable::read(const UCollator* collator)
{
    auto table = std::make_shared<TextKeyTable>();
    std::string key;
    std::u16string scratch;
    const auto keyOf = [&](std::string_view text) -> const std::string& {
        key.clear();
        appendCollatorKey(collator, text, key, scratch);
        return key;
    };

    // Printable ASCII, less what takes part in a contraction, expansion or
    // context made only of ASCII; one with any other character cannot
    // apply inside ASCII text.
    std::array<bool, 128> candidate{};
    for (int c = 0x20; c < 0x7f; ++c)
        candidate[static_cast<std::size_t>(c)] = true;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, void (*)(USet*)> contractions(uset_openEmpty(), uset_close);
    const std::unique_ptr<USet, void (*)(USet*)> expansions(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true, &status);
    if (U_FAILURE(status))
        return table; // an empty table: ICU keys every text
    for (const USet* set : {contractions.get(), expansions.get()}) {
        for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
            UChar32 first = 0;
            UChar32 last = 0;
            std::array<UChar, 64> text{};
            UErrorCode itemStatus = U_ZERO_ERROR;
            const int32_t length = uset_getItem(set, i, &first, &last, text.data(), text.size(), &itemStatus);
            if (U_FAILURE(itemStatus))
                return table;
            if (length == 0) {
                for (UChar32 c = first; c <= std::min<UChar32>(last, 0x7f); ++c)
                    candidate[static_cast<std::size_t>(c)] = false;
            } else if (std::all_of(text.begin(), text.begin() + length, [](UChar c) { return c < 0x80; })) {
                for (int32_t j = 0; j < length; ++j)
                    candidate[text[static_cast<std::size_t>(j)]] = false;
            }
        }
    }

    // A character's weight: its key's bytes before the level separator,
    // written whole again when it repeats, with one common secondary.
    std::string oneEnd;
    for (int c = 0x20; c < 0x7f; ++c) {
        if (!candidate[static_cast<std::size_t>(c)])
            continue;
        const std::string text(2, static_cast<char>(c));
        const std::string single = keyOf(std::string_view(text).substr(0, 1));
        const std::size_t length = single.find('\x01');
        if (length < 1 || length > 4)
            continue;
        const std::string weight = single.substr(0, length);
        if (keyOf(text).compare(0, 2 * length + 1, weight + weight + '\x01') != 0)
            continue; // compressed, or more than one element
        if (oneEnd.empty()) {
            // What a text of n characters ends in, read off this one repeated.
            oneEnd = single.substr(length);
            std::string weights;
            for (std::size_t n = 0; n < LongestText; ++n, weights += weight) {
                const std::string& repeated = keyOf(std::string(n, static_cast<char>(c)));
                if (repeated.compare(0, weights.size(), weights) != 0)
                    return std::make_shared<TextKeyTable>();
                table->ends.push_back(repeated.substr(weights.size()));
            }
        }
        if (single.compare(length, std::string::npos, oneEnd) != 0)
            continue; // not a common secondary
        Weight& entry = table->weights[static_cast<std::size_t>(c)];
        std::memcpy(entry.bytes.data(), weight.data(), length);
        entry.length = length;
    }

    // Every pair, keyed both ways, until none differs.
    for (bool differed = true; differed;) {
        differed = false;
        for (int c = 0x20; c < 0x7f; ++c) {
            for (int d = 0x20; d < 0x7f && table->weights[static_cast<std::size_t>(c)].length != 0; ++d) {
                if (table->weights[static_cast<std::size_t>(d)].length == 0)
                    continue;
                const char text[2] = {static_cast<char>(c), static_cast<char>(d)};
                std::string fromTable;
                table->append(std::string_view(text, 2), fromTable);
                if (fromTable != keyOf(std::string_view(text, 2))) {
                    table->weights[static_cast<std::size_t>(c)] = {};
                    table->weights[static_cast<std::size_t>(d)] = {};
                    differed = true;
                }
            }
        }
    }
    return table;
}

// Read once per collator name in the process: a few milliseconds of ICU.
std::shared_ptr<const LocaleRules::TextKeyTable> LocaleRules::TextKeyTable::of(const UCollator* collator,
                                                                               const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TextKeyTable>> tables;
    const std::lock_guard lock(mutex);
    std::shared_ptr<const TextKeyTable>& table = tables[name];
    if (!table)
        table = read(collator);
    return table;
}

// Opened and set as QCollator opens and sets its ICU collator, case
// insensitive: the keys made from it order text as the collator compares it.
std::shared_ptr<UCollator> openKeyCollator(const QLocale& locale, const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.c_str(), &status);
    if (U_FAILURE(status))
        throw Error(QString("Cannot set up the collation of %1 (ICU error %2).").arg(locale.name()).arg(status));
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto& [attribute, value] : settings)
        ucol_setAttribute(collator, attribute, value, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw Error(QString("Cannot set up the collation of %1 (ICU error %2).").arg(locale.name()).arg(status));
    }
    return std::shared_ptr<UCollator>(collator, ucol_close);
}

LocaleRules::LocaleRules(const QLocale& locale)
    : locale_(locale), collator_(collationLocale(locale)),
      keyCollator_(openKeyCollator(collationLocale(locale), collatorName(collationLocale(locale)))),
      keyTable_(TextKeyTable::of(keyCollator_.get(), collatorName(collationLocale(locale)))),
      dayOffsets_(std::make_shared<DayOffsets>())
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator sets itself up on first use; done here, so that a search
    // comparing on several threads at once only ever reads it.
    collator_.compare(QStringLiteral("a"), QStringLiteral("b"));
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

void LocaleRules::appendTextKey(std::string_view utf8, std::string& out, std::u16string& scratch) const
{
    if (!keyTable_->append(utf8, out))
        appendCollatorKey(keyCollator_.get(), utf8, out, scratch);
}

void LocaleRules::appendCollatorTextKey(std::string_view utf8, std::string& out, std::u16string& scratch) const
{
    appendCollatorKey(keyCollator_.get(), utf8, out, scratch);
}

bool LocaleRules::keysFromTable(std::string_view utf8) const
{
    std::string key;
    return keyTable_->append(utf8, key);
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
