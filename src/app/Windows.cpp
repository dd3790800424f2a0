/*
 * Prints a notice to stderr and returns 2, ignoring its arguments.
 */
#include "app/Windows.h"

#include <cstdio>

namespace fq {

int runWindows(int, char**)
{
    std::fputs("The windows are not built yet; see formquill --help.\n", stderr);
    return 2;
}

} // namespace fq
