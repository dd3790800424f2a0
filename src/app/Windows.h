#pragma once

namespace fq {

// Starts the windows: the splash, then the main window. Returns the exit code.
int runWindows(int argc, char** argv);

} // namespace fq
