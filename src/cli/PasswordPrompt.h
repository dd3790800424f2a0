#pragma once

#include <QString>

#include <optional>
#include <stop_token>

namespace fq::cli {

// Asks "Password: " on the terminal, which does not echo what is typed;
// the terminal is given back as it was, also when stop is requested (Ctrl+C),
// which raises fq::Stopped. Nothing when the input ends before a line.
std::optional<QString> askPasswordOnTerminal(std::stop_token stop);

} // namespace fq::cli
