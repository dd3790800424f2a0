#pragma once

namespace fq {

// Writes d as printf's "%.15g" does in the C locale ("0.1", "1e+20",
// "-1.5e-07", "inf"), into out, which holds 32 characters at least; returns
// the end of what it wrote.
//
// Most values a database holds have a shortest exact form of 15 digits or
// fewer, and then "%.15g" gives those digits: they are found by the fast
// shortest conversion and laid out as "%g" would. Only values that need more
// (and the tiny subnormal ones) take the slower conversion at a fixed
// precision.
char* writeNumberG15(char* out, double d);

} // namespace fq
