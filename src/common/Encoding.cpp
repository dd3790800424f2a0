/*
 * Turns QString text into bytes and back in three separate ways: Windows-1252, the locale's
 * encoding, and raw file names. Encoding to Windows-1252 and searching for what it cannot hold
 * both ask encodeOne, so they agree on which characters fit. The file name pair is built to give
 * back the bytes it was given: what validSequence refuses is escaped as a lone surrogate, which
 * toPathBytes turns into that byte again. The conversions keep nothing between calls, while
 * useCNumericLocale changes a setting of the whole process.
 */
#include "common/Encoding.h"

#include "common/Error.h"

#include <QList>
#include <QStringConverter>

#include <algorithm>
#include <array>
#include <clocale>

namespace fq {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A control character U+0080 to U+009F is refused, as its number as a byte means something else
// here. The table is searched backwards, from character to index: U+20AC sits at index 0 and gives
// 0x80, U+0178 at index 31 and gives 0x9F.
std::optional<char> encodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] != 0 && HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> toWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const auto byte = encodeOne(c);
        if (!byte)
            return std::nullopt;
        out.append(*byte);
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0)
            text.append(QChar(HighControls[b - 0x80] != 0 ? HighControls[b - 0x80] : char16_t(0xFFFD)));
        else
            text.append(QChar(b));
    }
    return text;
}

std::optional<char32_t> firstNonWindows1252(const QString& text)
{
    // UCS-4 joins surrogate pairs, so a character past U+FFFF is reported whole, not as its first
    // half.
    for (const char32_t c : text.toUcs4()) {
        if (!encodeOne(c))
            return c;
    }
    return std::nullopt;
}

void requireWindows1252(const QString& text, const QString& what)
{
    if (const auto bad = firstNonWindows1252(text)) {
        // Padding only lengthens: 0x3B1 reads U+03B1, while 0x1F600 keeps its five digits.
        throw Error(what + " holds the character U+"
                    + QString::number(static_cast<uint>(*bad), 16).toUpper().rightJustified(4, '0')
                    + ", which Windows-1252 text cannot hold");
    }
}

void useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

// Stateless: each call converts its text whole, so a broken sequence at the
// end becomes a replacement character instead of being held back and lost.
QByteArray toLocal(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromLocal(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

namespace {

constexpr char16_t EscapeBase = 0xDC00;  // + the byte, 0x80 to 0xFF

// Starts at U+DC80, since a byte below 0x80 is valid UTF-8 by itself and is never escaped.
bool isEscape(char16_t unit) { return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF; }

// The length of the valid UTF-8 sequence at bytes[i], or 0.
int validSequence(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t c = 0;
    // 0xC0 and 0xC1 could only begin overlong two-byte forms, so the check at the end needs no
    // case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end when a name stops in
    // mid-sequence.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        // Each step adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString fromPathBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequence(bytes, i);
        // Only one byte is given up, so reading resumes at the very next: E2 82 41 becomes U+DCE2,
        // U+DC82 and "A".
        if (length == 0) {
            text += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}

QByteArray toPathBytes(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype i = 0;
    while (i < path.size()) {
        const char16_t unit = path[i].unicode();
        // Pairs go first because the low half of a real one can look like an escape: U+1F480 is
        // D83D DC80, and taken singly its second unit would be written as the byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            bytes += QStringView(path).mid(i, 2).toUtf8();
            i += 2;
        } else if (isEscape(unit)) {
            bytes += static_cast<char>(unit - EscapeBase);
            ++i;
        } else {
            bytes += QStringView(path).mid(i, 1).toUtf8();
            ++i;
        }
    }
    return bytes;
}

bool holdsPathBytes(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isEscape(c.unicode()); });
}

} // namespace fq
