/*
 * Compares appendUtf8 with Qt's own conversion of the same UTF-16 units, so Qt decides the
 * expected bytes.
 */
#include "data/odbc/OdbcText.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(OdbcText, Utf16BecomesTheUtf8QtWouldWrite)
{
    // Unpaired surrogates matter here, as do the edges where UTF-8 grows: 0x7f takes one byte,
    // 0x80 and 0x7ff two, 0x800 three.
    const std::u16string cases[] = {
        u"",
        u"plain",
        u"\u00e9t\u00e9 \u20ac",
        u"\U0001F600 and \U0001F600",
        std::u16string(1, char16_t(0xd83d)),                       // a high surrogate at the end
        std::u16string{char16_t(0xde00), u'a'},                    // a low one alone
        std::u16string{char16_t(0xd83d), u'a', char16_t(0xd83d), char16_t(0xde00)},
        std::u16string{char16_t(0xd83d), char16_t(0xd83d), char16_t(0xde00)},
        std::u16string{u'\x7f', u'\x80', char16_t(0x7ff), char16_t(0x800), char16_t(0xffff)},
    };
    for (const std::u16string& text : cases) {
        // Starts non-empty, so overwriting the target instead of appending would fail.
        std::string utf8 = "kept ";
        fq::appendUtf8(text, utf8);
        const QByteArray qt = QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())).toUtf8();
        EXPECT_EQ("kept " + qt.toStdString(), utf8) << qt.toHex().toStdString();
    }
}

} // namespace
