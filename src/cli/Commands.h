#pragma once

namespace fq::cli {

// Runs one subcommand headless: 0 on success, 1 on a failure (message on
// standard error), 2 on a usage error.
int run(int argc, char** argv);

} // namespace fq::cli
