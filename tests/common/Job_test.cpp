/*
 * Checks that a Job runs its function on another thread and emits progress and finished on the
 * thread that owns it. The work reports and learns of a stop through the Job::Control it is given,
 * while the owner uses start, stop and running. The signals arrive through the owner's event loop,
 * so the suite keeps one QCoreApplication and the tests wait with spinUntil, which turns that
 * loop. Deleting a running Job asks its work to stop and silences it, and waitForAll then waits
 * for the work to end.
 */
#include "common/Error.h"
#include "common/Job.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace fq;

namespace {

class JobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these are static and not locals of this function.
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
            QThread::msleep(1);
        }
        // Asks once more, so a condition that came true just as the time ran out still counts. A
        // timeout gives false, which the caller has to assert.
        return done();
    }

    static QCoreApplication* app;
};

QCoreApplication* JobTest::app = nullptr;

TEST_F(JobTest, TheWorkRunsElsewhereAndReportsOnTheOwnersThread)
{
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : {Case{"succeeds", false}, Case{"fails", true}}) {
        SCOPED_TRACE(c.name);
        // Shared between the test and the work's copy of the pointer, so the slot stays valid
        // whichever of them ends last.
        auto workThread = std::make_shared<QThread*>(nullptr);
        const bool fails = c.fails;
        Job job([workThread, fails](Job::Control& control) {
            *workThread = QThread::currentThread();
            for (qint64 i = 1; i <= 3; ++i)
                control.progress(i);
            if (fails)
                throw Error("the disk is full");
        });
        std::vector<qint64> progress;
        std::vector<QThread*> signalThreads;
        // Success is reported as an empty string, so the start value has to differ from it to show
        // that finished was emitted at all.
        QString error = "unset";
        // Connected without a context object, the lambda runs directly in the emitting thread, so
        // currentThread() here tells where the signal was emitted.
        QObject::connect(&job, &Job::progress, [&](qint64 done) {
            progress.push_back(done);
            signalThreads.push_back(QThread::currentThread());
        });
        QObject::connect(&job, &Job::finished, [&](const QString& e) {
            error = e;
            signalThreads.push_back(QThread::currentThread());
        });
        job.start();
        EXPECT_TRUE(job.running());
        // The checks below read the error at once, so finished must have been delivered by the
        // time running() turns false.
        ASSERT_TRUE(spinUntil([&] { return !job.running(); }));
        EXPECT_NE(*workThread, QThread::currentThread());
        EXPECT_EQ(progress, (std::vector<qint64>{1, 2, 3}));
        EXPECT_EQ(error, fails ? QString("the disk is full") : QString());
        for (QThread* thread : signalThreads)
            EXPECT_EQ(thread, QThread::currentThread());
    }
}

TEST_F(JobTest, StopIsSeenByTheWorkWhichStillReportsItsEnd)
{
    std::atomic<bool> looping{false};
    Job job([&looping](Job::Control& control) {
        looping = true;
        while (!control.stopRequested())
            QThread::msleep(1);
    });
    bool finished = false;
    QObject::connect(&job, &Job::finished, [&] { finished = true; });
    job.start();
    // Waits until the work is inside its loop, so that stop() reaches running work and not work
    // yet to begin.
    ASSERT_TRUE(spinUntil([&] { return looping.load(); }));
    job.stop();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_TRUE(job.stopRequested());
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
            // Reports after the Job is gone: this must be harmless and must reach no listener.
            control.progress(1);
        });
        QObject::connect(job, &Job::progress, [&] { heard = true; });
        QObject::connect(job, &Job::finished, [&] { heard = true; });
        job->start();
        ASSERT_TRUE(spinUntil([&] { return looping.load(); }));
        delete job;
    }
    // The work writes to locals of this test by reference, so it has to end before they are read
    // and before they go out of scope.
    EXPECT_TRUE(Job::waitForAll(10000));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(sawGone);
    // Gives a signal wrongly left in the queue the chance to be delivered before heard is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

} // namespace
