/*
 * Checks the conversions between Qt strings and bytes for three uses: Windows-1252 text, the local
 * encoding and file names. For Windows-1252, toWindows1252 and firstNonWindows1252 are held
 * against each other, since one must give bytes just where the other finds no offending character,
 * and requireWindows1252 turns such a find into an Error. The local and path conversions are run
 * both ways and must give back what went in.
 */
#include "common/Encoding.h"

#include "common/Error.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EncodesLatin1AndTheHighControlRange)
{
    // The high range does not follow Unicode order: ÿ (U+00FF) keeps its value as byte FF, while Ÿ
    // (U+0178) goes to 9F and € (U+20AC) to 80.
    const std::pair<QString, QByteArray> cases[] = {
        {"abc\r\n", "abc\r\n"},
        {QString::fromUtf8("Émilie"), "\xC9milie"},
        {QString::fromUtf8("ÿ"), "\xFF"},
        {QString::fromUtf8("€"), "\x80"},
        {QString::fromUtf8("„…‰"), "\x84\x85\x89"},
        {QString::fromUtf8("Ÿ"), "\x9F"},
        {QString::fromUtf8("žŽ"), "\x9E\x8E"},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) {
        const auto encoded = fq::toWindows1252(text);
        ASSERT_TRUE(encoded.has_value()) << text.toStdString();
        EXPECT_EQ(bytes, *encoded) << text.toStdString();
        EXPECT_FALSE(fq::firstNonWindows1252(text).has_value());
    }
}

TEST(Windows1252, CharactersItCannotHoldAreRefused)
{
    // The second member is the first character that does not fit: "Łódź" also holds ź, but Ł is
    // expected. A character outside the BMP has to come back as one code point, not as half of its
    // surrogate pair.
    const std::pair<QString, char32_t> cases[] = {
        {QString::fromUtf8("Straße 中"), U'中'},
        {QString(QChar(0x81)), 0x81},  // one of the five bytes Windows-1252 leaves undefined
        {QString(QChar(0x9D)), 0x9D},
        {QString::fromUtf8("a😀"), U'😀'},
        {QString::fromUtf8("Łódź"), U'Ł'},
    };
    for (const auto& [text, bad] : cases) {
        EXPECT_FALSE(fq::toWindows1252(text).has_value()) << text.toStdString();
        // No case expects 0, so value_or(0) makes a missing result fail the comparison.
        EXPECT_EQ(bad, fq::firstNonWindows1252(text).value_or(0)) << text.toStdString();
    }
}

TEST(Windows1252, RequireNamesWhatHoldsTheCharacter)
{
    EXPECT_NO_THROW(fq::requireWindows1252(QString::fromUtf8("Émilie €"), "the field name \"x\""));
    try {
        fq::requireWindows1252(QString::fromUtf8("名前"), "the field name \"名前\"");
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_EQ(QString::fromUtf8("the field name \"名前\" holds the character U+540D, which Windows-1252 text cannot hold"),
                  e.description());
    }
}

TEST(LocaleEncoding, RoundTripsUtf8)
{
    const QString text = QString::fromUtf8("Émilie 中 😀\r\n");
    EXPECT_EQ(text.toUtf8(), fq::toLocal(text));
    EXPECT_EQ(text, fq::fromLocal(text.toUtf8()));
}

} // namespace

namespace {

// A file name is bytes: whatever they are, they come back as they were, and
// what is valid UTF-8 reads as its text.
TEST(PathBytes, RoundTripEveryNameAndReadValidUtf8AsText)
{
    // "Stra\xc3\x9f" is split from "e.db" because a hex escape takes in each hex digit that
    // follows, so the e would become part of it.
    const QByteArray cases[] = {
        "plain.db",
        "Stra\xc3\x9f" "e.db",
        "bad\xff\xfe.db",
        "out\xff.tsv",
        "\xed\xb2\x80",          // a surrogate written in UTF-8: not valid
        "\xc0\xaf",              // an overlong "/"
        "\xf4\x90\x80\x80",      // past U+10FFFF
        "cut\xe2\x82",           // a sequence cut short
        "\xf0\x9f\x98\x80 ok",   // a character outside the BMP
        "",
    };
    for (const QByteArray& bytes : cases) {
        const QString name = fq::fromPathBytes(bytes);
        EXPECT_EQ(fq::toPathBytes(name), bytes) << bytes.toHex().toStdString();
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            EXPECT_EQ(name, QString::fromUtf8(bytes)) << bytes.toHex().toStdString();
        else
            EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << bytes.toHex().toStdString();
    }
    EXPECT_EQ(fq::toPathBytes(QString::fromUtf8("Émilie")), QByteArray("\xc3\x89milie"));
}

} // namespace
