#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fq {

namespace {

constexpr int Precision = 15;

char* writeSlowly(char* out, double d)
{
    return std::to_chars(out, out + 32, d, std::chars_format::general, Precision).ptr;
}

} // namespace

char* writeNumberG15(char* out, double d)
{
    // A subnormal's shortest form can have fewer digits than its value
    // rounded to fifteen: those, like infinities and NaN, go the slow way.
    if (!std::isfinite(d) || (d != 0 && std::fabs(d) < std::numeric_limits<double>::min()))
        return writeSlowly(out, d);
    // The shortest exact form, as "-d.ddde+XX".
    char shortest[32];
    const char* end = std::to_chars(shortest, shortest + sizeof shortest, d, std::chars_format::scientific).ptr;
    const char* p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* e = static_cast<const char*>(std::memchr(p, 'e', static_cast<std::size_t>(end - p)));
    if (!e)
        return writeSlowly(out, d);
    char digits[24];
    int count = 0;
    for (const char* q = p; q < e; ++q) {
        if (*q != '.')
            digits[count++] = *q;
    }
    if (count > Precision)
        return writeSlowly(out, d);
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);

    char* w = out;
    if (negative)
        *w++ = '-';
    if (exponent < -4 || exponent >= Precision) {
        // "%g"'s scientific style: the same as the shortest form's.
        *w++ = digits[0];
        if (count > 1) {
            *w++ = '.';
            std::memcpy(w, digits + 1, static_cast<std::size_t>(count - 1));
            w += count - 1;
        }
        const std::size_t tail = static_cast<std::size_t>(end - e);
        std::memcpy(w, e, tail);
        return w + tail;
    }
    if (exponent < 0) {
        *w++ = '0';
        *w++ = '.';
        for (int i = -1; i > exponent; --i)
            *w++ = '0';
        std::memcpy(w, digits, static_cast<std::size_t>(count));
        return w + count;
    }
    // Whole digits up to the point, zeros where the shortest form had none,
    // then the fraction's digits, if any.
    for (int i = 0; i <= exponent; ++i)
        *w++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *w++ = '.';
        std::memcpy(w, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
        w += count - exponent - 1;
    }
    return w;
}

} // namespace fq
