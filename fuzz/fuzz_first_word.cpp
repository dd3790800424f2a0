// The statement classifier: first word, leading keyword and the blank
// stripping of script lines.
#include "sql/Statements.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString stripped = fq::stripBlanks(text);
    if (stripped.startsWith(' ') || stripped.endsWith(' ') || fq::stripBlanks(stripped) != stripped
        || !text.contains(stripped))
        std::abort();
    const QString word = fq::firstWord(stripped);
    if (word.contains(' '))
        std::abort();
    const bool action = fq::isActionStatement(stripped);
    if (action != (word == "insert" || word == "delete" || word == "update"))
        std::abort();
    // The leading keyword is letters only, found in the text, and what the
    // read-only check judges.
    const QString keyword = fq::leadingKeyword(text);
    if (!text.contains(keyword) || std::any_of(keyword.begin(), keyword.end(), [](QChar c) { return !c.isLetter(); }))
        std::abort();
    if (fq::keywordNamesAChange(text) && keyword.isEmpty())
        std::abort();
    return 0;
}
