#pragma once

namespace fq {

// Starts the desktop program: the splash, then the main window. Returns the
// exit code.
int runDesktop(int argc, char** argv);

} // namespace fq
