/*
 * Converts UTF-16 to UTF-8 in one pass, writing straight into the caller's string after what it
 * already holds. The string is first grown to the largest size the result could need and at the
 * end cut to the bytes written.
 */
#include "data/odbc/OdbcText.h"

namespace fq {

void appendUtf8(std::u16string_view utf16, std::string& utf8)
{
    // Three bytes a unit at most: a pair of units makes four.
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * utf16.size());
    auto* out = reinterpret_cast<unsigned char*>(utf8.data() + start);
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t u = utf16[i];
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xc0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *out++ = static_cast<unsigned char>(0xe0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && i + 1 < n && utf16[i + 1] >= 0xdc00 && utf16[i + 1] <= 0xdfff) {
            // The increment consumes the second unit of the pair, so the loop does not meet it
            // again. Example: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600, written as f0 9f
            // 98 80.
            const char32_t c = 0x10000 + ((u - 0xd800) << 10) + (utf16[++i] - 0xdc00);
            *out++ = static_cast<unsigned char>(0xf0 | (c >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else {
            *out++ = '?';
        }
    }
    utf8.resize(static_cast<std::size_t>(reinterpret_cast<char*>(out) - utf8.data()));
}

} // namespace fq
