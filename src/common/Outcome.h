#pragma once

namespace fq {

// How long work ended. Stopped is not a failure: nothing to report or log.
enum class Outcome { Done, Stopped, Failed };

} // namespace fq
