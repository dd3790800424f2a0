#pragma once

#include "common/Error.h"

#include <QString>

#include <system_error>
#include <thread>
#include <utility>

namespace fq {

// What a refused thread says: the system's reason (a limit on processes or
// threads, no memory for its stack), after what was being done.
inline QString cannotStartThread(const std::system_error& e)
{
    return "Cannot start a thread: " + QString::fromLocal8Bit(e.code().message());
}

// A new thread running fn. The system's refusal raises fq::Error in the
// words above, never a std::system_error that nothing words for the user.
template <typename Fn>
std::thread startThread(Fn&& fn)
{
    try {
        return std::thread(std::forward<Fn>(fn));
    } catch (const std::system_error& e) {
        throw Error(cannotStartThread(e));
    }
}

} // namespace fq
