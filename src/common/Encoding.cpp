#include "common/Encoding.h"

#include "common/Error.h"

#include <QList>
#include <QStringConverter>

#include <array>

namespace fq {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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
    for (const char32_t c : text.toUcs4()) {
        if (!encodeOne(c))
            return c;
    }
    return std::nullopt;
}

void requireWindows1252(const QString& text, const QString& what)
{
    if (const auto bad = firstNonWindows1252(text)) {
        throw Error(what + " holds the character U+"
                    + QString::number(static_cast<uint>(*bad), 16).toUpper().rightJustified(4, '0')
                    + ", which Windows-1252 text cannot hold");
    }
}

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

} // namespace fq
