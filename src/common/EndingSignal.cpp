#include "common/EndingSignal.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <pthread.h>
#include <unistd.h>

namespace fq {

namespace {

std::atomic<int> ending{0};

} // namespace

void noteEndingSignal(int signal)
{
    int none = 0;
    // The first one counts.
    ending.compare_exchange_strong(none, signal);
}

int endingSignal() { return ending.load(); }

void endBySignal(int signal)
{
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Blocked while a thread waited for it: delivered to this thread alone.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    // Not reached while the default action ends the process.
    ::_exit(128 + signal);
}

} // namespace fq
