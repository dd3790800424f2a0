#pragma once

#include <QString>

#include <sql.h>
#include <sqlucode.h>

#include <string>
#include <string_view>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC is expected to use UTF-16 SQLWCHAR");

// Text between Qt and the drivers' wide (UTF-16) calls.
namespace fq {

inline SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

inline QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// A name a driver wrote into a buffer of capacity units: up to its
// terminator, not its reported length. MariaDB's connector (3.1) counts a
// unit whose low byte is 0xD8 to 0xDB (Ø, Ù, Ú, Û, ...) as half of a
// surrogate pair, so its lengths come up short; names hold no NUL.
inline QString fromWideTerminated(const SQLWCHAR* text, qsizetype capacity)
{
    qsizetype length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return fromWide(text, length);
}

// Appends UTF-16 from a driver to utf8 as QString::toUtf8 writes it (an
// unpaired surrogate becomes '?'), with no heap object of its own.
void appendUtf8(std::u16string_view utf16, std::string& utf8);

} // namespace fq
