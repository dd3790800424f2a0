#include "app/GridFixture.h"

#include "app/StopSignals.h"
#include "common/Job.h"
#include "data/rows/Recordset.h"
#include "support/OpenFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace fq;

namespace {

// Rows enough to pass a small memory budget, so the grid spills to a file.
const char* const ManyRowsSql =
    "create table people (id integer, name varchar(50), note text, born date);"
    "insert into people with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)"
    " select i, 'name ' || i, printf('%.200c', 'x'), '2000-01-01' from n;";

// Limits for recordsets opened while it lives.
class LimitsFor {
public:
    explicit LimitsFor(const RecordsetLimits& limits) : before_(recordsetLimits()) { setRecordsetLimits(limits); }
    ~LimitsFor() { setRecordsetLimits(before_); }

private:
    RecordsetLimits before_;
};

} // namespace

class StopSignalsTest : public QObject {
    Q_OBJECT
private slots:
    // SIGTERM (a log-out, kill) ends the windows as Exit does, without the
    // question: the grid's spill file goes with it.
    void aTerminationSignalEndsTheWindowsAsExitDoes()
    {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            QTemporaryDir spill;
            const LimitsFor limits({qint64(1) << 20, spill.path()});
            auto grid = std::make_unique<fqtest::PeopleGrid>(ManyRowsSql);
            QVERIFY2(!fqtest::openFilesIn(spill.path()).isEmpty(), "the grid's rows did not spill");

            StopSignals watcher;
            QObject::connect(&watcher, &StopSignals::stopRequested, &grid->main, &MDIForm1::endProgram);
            QSignalSpy ended(&grid->main, &MDIForm1::programEnded);
            ::raise(signal);
            QVERIFY(ended.wait(10000));
            QCOMPARE(watcher.received(), signal);
            // Nothing was asked: a signal has nobody to answer.
            QVERIFY(grid->s.prompter.asked().empty());
            // As the program does once its event loop has ended.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            grid.reset();
            QVERIFY(Job::waitForAll(10000));
            QCOMPARE(fqtest::openFilesIn(spill.path()), QStringList());
        }
    }

    // Gone, it leaves the signal's default action behind.
    void theDefaultActionComesBackWhenItGoes()
    {
        {
            const StopSignals watcher;
        }
        struct sigaction action {};
        sigaction(SIGTERM, nullptr, &action);
        QVERIFY(action.sa_handler == SIG_DFL);
    }
};

QTEST_MAIN(StopSignalsTest)
#include "StopSignals_test.moc"
