/*
 * Runs real jobs on worker threads and checks what their owner hears: progress, an outcome and an
 * error text, delivered on the owner's thread. The work talks back through Job::Control, and its
 * reports arrive only while the owner's event loop turns, so the tests wait with spinUntil().
 * Atomic flags tell a test that its work is running before it stops or deletes the job.
 */
#include "common/Error.h"
#include "common/Job.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using namespace fq;

namespace {

class JobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so both must live as long as it
        // does, past the end of this function.
        static int argc = 1;
        static char name[] = "Job_test";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }

    // Turns the event loop until done() holds or ten seconds pass.
    template <typename Done>
    static bool spinUntil(Done done)
    {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents returns at once when no event is waiting; the sleep keeps the loop
            // from taking a whole core.
            QThread::msleep(1);
        }
        return done();
    }

    static QCoreApplication* app;
};

QCoreApplication* JobTest::app = nullptr;

TEST_F(JobTest, TheWorkRunsElsewhereAndReportsOnTheOwnersThread)
{
    enum class Ends { Returning, RaisingError, RaisingStopped };
    struct Case {
        const char* name;
        Ends ends;
        Outcome outcome;
        QString error;
    };
    const Case cases[] = {
        {"succeeds", Ends::Returning, Outcome::Done, QString()},
        {"fails", Ends::RaisingError, Outcome::Failed, "the disk is full"},
        {"stops by itself", Ends::RaisingStopped, Outcome::Stopped, "Stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared between the test and the lambda, so a copy of the lambda writes to the same
        // place. The test reads it only after the job has ended.
        auto workThread = std::make_shared<QThread*>(nullptr);
        const Ends ends = c.ends;
        Job job([workThread, ends](Job::Control& control) {
            *workThread = QThread::currentThread();
            for (qint64 i = 1; i <= 3; ++i)
                control.progress(i);
            if (ends == Ends::RaisingError)
                throw Error("the disk is full");
            if (ends == Ends::RaisingStopped)
                throw Stopped();
        });
        std::vector<qint64> progress;
        std::vector<QThread*> signalThreads;
        std::optional<Outcome> outcome;
        // Differs from every expected text, so the empty one of the successful case must have come
        // from finished.
        QString error = "unset";
        // Connected without a receiver, the lambda runs directly on the thread that emits, so the
        // recorded thread shows where Job sends its signals.
        QObject::connect(&job, &Job::progress, [&](qint64 done) {
            progress.push_back(done);
            signalThreads.push_back(QThread::currentThread());
        });
        QObject::connect(&job, &Job::finished, [&](Outcome o, const QString& e) {
            outcome = o;
            error = e;
            signalThreads.push_back(QThread::currentThread());
        });
        job.start();
        // Holds even if the work has already returned: its end is not heard until the event loop
        // turns.
        EXPECT_TRUE(job.running());
        ASSERT_TRUE(spinUntil([&] { return !job.running(); }));
        EXPECT_NE(*workThread, QThread::currentThread());
        EXPECT_EQ(progress, (std::vector<qint64>{1, 2, 3}));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(error, c.error);
        for (QThread* thread : signalThreads)
            EXPECT_EQ(thread, QThread::currentThread());
    }
}

// Asked to stop, the work is Stopped however it ended: the window that asked
// no longer wants what it did, even when it had ended before the stop.
TEST_F(JobTest, StopIsSeenByTheWorkWhichStillReportsItsEnd)
{
    enum class Ends { Returning, RaisingError, RaisingStopped, BeforeTheStop };
    for (const Ends ends : {Ends::Returning, Ends::RaisingError, Ends::RaisingStopped, Ends::BeforeTheStop}) {
        SCOPED_TRACE(static_cast<int>(ends));
        std::atomic<bool> looping{false};
        Job job([&looping, ends](Job::Control& control) {
            if (ends == Ends::BeforeTheStop)
                return;
            looping = true;
            while (!control.stopRequested())
                QThread::msleep(1);
            if (ends == Ends::RaisingError)
                throw Error("interrupted");
            if (ends == Ends::RaisingStopped)
                throw Stopped();
        });
        std::optional<Outcome> outcome;
        QObject::connect(&job, &Job::finished, [&](Outcome o) { outcome = o; });
        job.start();
        // spinUntil() would deliver the end before the stop, giving Done; waitForAll() waits
        // without turning the event loop.
        if (ends == Ends::BeforeTheStop)
            ASSERT_TRUE(Job::waitForAll(10000));  // its end posted, not yet heard
        else
            ASSERT_TRUE(spinUntil([&] { return looping.load(); }));
        job.stop();
        ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(job.stopRequested());
        EXPECT_EQ(outcome, Outcome::Stopped);
    }
}

TEST_F(JobTest, ADeletedJobStopsItsWorkAndSaysNothing)
{
    std::atomic<bool> looping{false};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> sawGone{false};
    bool heard = false;
    {
        auto* job = new Job([&](Job::Control& control) {
            looping = true;
            while (!control.stopRequested())
                QThread::msleep(1);
            sawStop = true;
            sawGone = control.jobGone();
            // Sent after the owner has gone: the call must do no harm, and neither signal may be
            // heard.
            control.progress(1);
        });
        QObject::connect(job, &Job::progress, [&] { heard = true; });
        QObject::connect(job, &Job::finished, [&] { heard = true; });
        job->start();
        ASSERT_TRUE(spinUntil([&] { return looping.load(); }));
        // No stop() is called: deleting the job is what ends the loop.
        delete job;
    }
    // The work writes to this test's locals by reference, so it must have ended before they go.
    EXPECT_TRUE(Job::waitForAll(10000));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(sawGone);
    // Lets any report still queued arrive, so heard is checked after its last chance to be set.
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

} // namespace
