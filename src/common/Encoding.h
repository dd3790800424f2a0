#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace fq {

// Windows-1252, the code page of the generated forms and pages. Returns
// nothing when a character has no Windows-1252 form.
std::optional<QByteArray> toWindows1252(const QString& text);

// Windows-1252 text as a string; the five bytes it leaves undefined become
// U+FFFD, so a file read back for display never fails.
QString fromWindows1252(const QByteArray& bytes);

// The first character of text that Windows-1252 cannot hold, or nothing.
std::optional<char32_t> firstNonWindows1252(const QString& text);

// Throws fq::Error naming what (for example: the field name "x") when text
// holds a character that Windows-1252 cannot hold.
void requireWindows1252(const QString& text, const QString& what);

// Sets the C library's numbers back to the C locale, which Qt's application
// object leaves as the user's: drivers write numbers through it (psqlODBC a
// numeric 0.5 as "0,5" under de_DE), and the regional decimal separator is
// the export's business alone. Called right after that object is made.
void useCNumericLocale();

// The locale's encoding, used for the error log, text export, SQL logs and scripts.
QByteArray toLocal(const QString& text);
QString fromLocal(const QByteArray& bytes);

// File names as the system has them: bytes, which need not be UTF-8. Valid
// UTF-8 reads as its text; each byte of what is not becomes a lone
// surrogate (U+DC80 to U+DCFF, which no valid UTF-8 gives) and goes back to
// that byte, so a name taken from the command line opens, and is written and
// named, by its own bytes. Other lone surrogates are written as "?".
QString fromPathBytes(const QByteArray& bytes);
QByteArray toPathBytes(const QString& path);
// Whether text holds a byte kept that way (a path that is no UTF-8).
bool holdsPathBytes(const QString& text);

} // namespace fq
