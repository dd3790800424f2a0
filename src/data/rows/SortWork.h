#pragma once

// What the order, the external sort and the first sorted rows share.

#include "common/UsableCores.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace fq::sorting {

inline constexpr qint64 RowBytes = sizeof(qint64);
// A window of an order or of a run maps at most 1 MiB.
inline constexpr qint64 MaxWindowRows = qint64(1) << 17;
// A key takes a microsecond or so, a comparison a few dozen nanoseconds:
// either way the stop token is asked every millisecond or two.
inline constexpr qint64 RowsBetweenStopChecks = 1024;
inline constexpr qint64 ComparisonsBetweenStopChecks = qint64(1) << 16;
// Keys are made a block of rows at a time, shared out over the cores; a
// block of text keys takes a few MiB. A share below a few thousand rows is
// not worth a thread.
inline constexpr qint64 KeyBlockRows = 16384;
inline constexpr qint64 FewestRowsAThread = 2048;

// The threads a sort shares its work out over: the cores it may use (not
// the machine's, which taskset may deny it), at most eight.
inline qint64 sortThreads()
{
    return std::clamp(usableCores(), 1, 8);
}

// Runs work(t) for each t below threads, on as many threads (this one
// included), and raises the first failure once every one has ended.
template <typename Work>
void onThreads(qint64 threads, const Work& work)
{
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    const auto run = [&](qint64 t) {
        try {
            work(t);
        } catch (...) {
            failures[static_cast<std::size_t>(t)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    qint64 started = 1;
    // The shares whose threads the system refuses (a limit on threads) run
    // on this one: the sort takes longer, and still ends.
    try {
        for (; started < threads; ++started)
            helpers.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    run(0);
    for (qint64 t = started; t < threads; ++t)
        run(t);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace fq::sorting
