#include "common/Job.h"

#include "common/Error.h"
#include "common/Threads.h"
#include "common/Mailbox.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fq {

namespace {

// Work still running on some thread, counted so the program can let it end
// before it goes.
std::mutex runningMutex;
std::condition_variable runningChanged;
int runningWork = 0;

} // namespace

// Shared by the job and its thread. The job closes the mailbox before it
// goes, so the thread never posts to a deleted job.
struct Job::Control::State {
    explicit State(Job* job) : mailbox(job) {}
    std::stop_source stop;
    Mailbox<Job> mailbox;
};

std::stop_token Job::Control::stopToken() const { return state_->stop.get_token(); }

bool Job::Control::stopRequested() const { return state_->stop.stop_requested(); }

bool Job::Control::jobGone() const { return state_->mailbox.closed(); }

void Job::Control::progress(qint64 done)
{
    state_->mailbox.post([done](Job* job) { emit job->progress(done); });
}

void Job::Control::callOnOwner(std::function<void()> call)
{
    state_->mailbox.post([call = std::move(call)](Job*) { call(); });
}

Job::Job(Work work, QObject* parent)
    : QObject(parent), state_(std::make_shared<Control::State>(this)), work_(std::move(work))
{
}

Job::~Job()
{
    state_->mailbox.close();
    state_->stop.request_stop();
}

void Job::start()
{
    if (running_ || !work_)
        return;
    running_ = true;
    {
        std::lock_guard lock(runningMutex);
        ++runningWork;
    }
    auto run = [state = state_, work = std::move(work_)]() mutable {
        Control control(state);
        Outcome outcome = Outcome::Done;
        QString error;
        try {
            work(control);
        } catch (const Stopped& e) {
            outcome = Outcome::Stopped;
            error = describe(e);
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            error = describe(e);
        } catch (...) {
            outcome = Outcome::Failed;
            error = "The work ended with an unknown failure.";
        }
        // What the work holds (a connection, a recordset) goes before the
        // job counts as ended.
        work = {};
        state->mailbox.post([outcome, error](Job* job) {
            job->running_ = false;
            emit job->ended();
            // A stop that came after the work ended is heard all the same:
            // the window that asked for it no longer wants the result.
            emit job->finished(job->stopRequested() ? Outcome::Stopped : outcome, error);
        });
        {
            std::lock_guard lock(runningMutex);
            --runningWork;
        }
        runningChanged.notify_all();
    };
    try {
        startThread(std::move(run)).detach();
    } catch (const Error& e) {
        // Said as any failure of the work is, once the caller has connected.
        {
            std::lock_guard lock(runningMutex);
            --runningWork;
        }
        runningChanged.notify_all();
        state_->mailbox.post([error = e.description()](Job* job) {
            job->running_ = false;
            emit job->finished(Outcome::Failed, error);
        });
    }
}

void Job::stop() { state_->stop.request_stop(); }

bool Job::stopRequested() const { return state_->stop.stop_requested(); }

bool Job::waitForAll(int timeoutMs)
{
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return runningWork == 0; });
}

} // namespace fq
