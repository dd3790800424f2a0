/*
 * Drives the script window through its own controls, over a grid on a people database, and checks
 * the result text, the message boxes and what the grid shows. A typical test writes a script to
 * the fixture's folder, puts its path in the file box, queues the prompter's answers, then clicks
 * Execute and waits for the run to end. The answers have to be queued before the run, because its
 * boxes come up while it is going. Inserted rows are read back through the database path, and
 * query lines are traced by the record source they leave in the grid.
 */
#include "app/GridFixture.h"

#include "app/forms/FrmStoredProcedure.h"
#include "script/ScriptRunner.h"
#include "app/controls/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>

#include <algorithm>

using namespace fq;
using fqtest::nameOf;
using fqtest::PeopleGrid;

namespace {

// At 96 dpi a pixel is 1440 / 96 = 15 twips, so a width of 5055 becomes 337 pixels.
int px(double twips) { return qRound(twips / 15.0); }  // the offscreen screen is 96 dpi

// The bytes go out unchanged, so each test picks its own line ends. The file is flushed and closed
// when it goes out of scope, before a run can read it. A failed QVERIFY leaves only this helper:
// the test is marked failed, but its caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tests add the count and "Lines\r\n" to this and compare it exactly, so the spaces around the
// dashes matter.
const QString Summary = " ------------------ Summary ------------------ \r\nExecuted: ";

// A run goes on in the background; this starts one and waits for its end.
void run(FrmStoredProcedure& window)
{
    // The spy hears only what is emitted after it is made, so it comes before the click. Its wait
    // counts only signals that arrive while it waits, so a run has to end from the event loop and
    // not inside the click.
    QSignalSpy ended(&window, &FrmStoredProcedure::runEnded);
    window.cmdExecute->click();
    // An event loop of its own answers the run's calls at once, where
    // polling would answer each after a sleep.
    QVERIFY(ended.wait(30000));
    // Callers read the results or start another run straight away, so the window must be idle by
    // now.
    QVERIFY(!window.running());
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own PeopleGrid, so no rows or queued answers pass from one to the
// next.
class FrmStoredProcedureTest : public QObject {
    Q_OBJECT
private slots:
    void theScriptRunnersControls()
    {
        // The fixture is declared before the window, which uses its services and grid, so it is
        // destroyed after the window.
        PeopleGrid f;
        FrmStoredProcedure window(f.s.services, f.grid);
        QCOMPARE(window.windowTitle(), QString("Stored Procedures"));
        QCOMPARE(window.Label1->text(), QString("File:"));
        QCOMPARE(window.TxtStoredProcedureFile->geometry(), QRect(px(600), px(240), px(5055), px(285)));
        QCOMPARE(window.cmdBrowse->text(), QString("..."));
        QCOMPARE(window.Label2->text(), QString("Results"));
        QCOMPARE(window.TxtResult->geometry(), QRect(px(120), px(840), px(5895), px(3735)));
        QCOMPARE(window.cmdExecute->text(), QString("Execute"));
        QCOMPARE(window.cmdCancel->geometry(), QRect(px(4920), px(4680), px(1095), px(375)));
        QCOMPARE(window.chkStatementsEndWithSemicolon->text(), QString("Statements end with ;"));
        // The other tests rely on this default: their scripts run a line at a time.
        QVERIFY(!window.chkStatementsEndWithSemicolon->isChecked());
    }

    // Checked, a statement ends at its ";" and may span lines; the result
    // line names its first line. Unchecked, the same file is a line each.
    void theCheckBoxEndsStatementsAtTheirSemicolons()
    {
        PeopleGrid f;
        const QString script = f.dir.filePath("script.sql");
        // Two semicolons here must not end a statement: the one in the comment and the one inside
        // the quoted name. That leaves two statements in five lines.
        writeFile(script,
                  "-- people to add; none yet\n"
                  "insert into people (id, name)\n"
                  "  values (9, 'Nine; or so');\n"
                  "select * from people\n"
                  " where id > 2;\n");
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        window.chkStatementsEndWithSemicolon->setChecked(true);
        // Both statements succeed, so the closing box is the only one to answer.
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        // A single apostrophe opens the whole text, not each entry. The comment line before the
        // insert is not reported, and a success is followed by a blank line.
        QCOMPARE(window.resultText(),
                 "'Success - insert into people (id, name)\r\n\r\n"
                 "Success - select * from people\r\n\r\n"
                     + Summary + "2 Lines\r\n");
        QCOMPARE(nameOf(f.databasePath(), 9), QString("Nine; or so"));
        // The grid gets the whole statement, with its line break but without the closing
        // semicolon.
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from people\n where id > 2"));
        QVERIFY(window.chkStatementsEndWithSemicolon->isEnabled());

        window.chkStatementsEndWithSemicolon->setChecked(false);
        // One Yes is enough although several of these fragments fail, since a run asks only at its
        // first failure.
        f.s.prompter.answerMessage(MessageAnswer::Yes);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        QVERIFY2(window.resultText().startsWith("'Failed "), qPrintable(window.resultText()));
        // Failed lines count too, so all five physical lines are in the total.
        QVERIFY(window.resultText().endsWith(Summary + "5 Lines\r\n"));
    }

    void browseSetsTheFileBoxAndACancelClearsIt()
    {
        PeopleGrid f;
        fqtest::ProgramFolderAt program(f.dir.filePath("program"));
        FrmStoredProcedure window(f.s.services, f.grid);
        f.s.prompter.answerFile("/some/script.sql");
        window.cmdBrowse->click();
        QCOMPARE(window.TxtStoredProcedureFile->text(), QString("/some/script.sql"));
        // The prompter records each request, so the dialog's settings can be checked after it was
        // answered.
        QCOMPARE(f.s.prompter.asked()[0].settings.Filter,
                 QString("sql (*.sql)|*.sql|text (*.txt)|*.txt|All types|*.*"));
        QCOMPARE(f.s.prompter.asked()[0].kind, ScriptedPrompter::Kind::FileOpen);
        // First in the database's folder, then where the script was found.
        QCOMPARE(f.s.prompter.asked()[0].settings.InitDir, f.dir.path());
        // An empty answer acts as a cancelled dialog. The box is emptied and does not keep the
        // earlier path.
        f.s.prompter.answerFile({});
        window.cmdBrowse->click();
        QCOMPARE(window.TxtStoredProcedureFile->text(), QString());
        QCOMPARE(f.s.prompter.asked()[1].settings.InitDir, QString("/some"));
    }

    void aRunAnsweredYesGoesOnAndReportsEveryLine()
    {
        PeopleGrid f;
        const QString script = f.dir.filePath("script.sql");
        // Covers the cases in one script: spaces to trim, a blank line that is neither run nor
        // counted, two failures and an insert after them. Five physical lines therefore give a
        // count of 4.
        writeFile(script, "  select * from people where id > 2  \r\n"
                          "\r\n"
                          "update nosuch set a = 1\r\n"
                          "select * from alsonot\r\n"
                          "INSERT INTO people (id, name) VALUES (9, 'Nine')\r\n");
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        f.s.prompter.answerMessage(MessageAnswer::Yes);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        const auto& asked = f.s.prompter.asked();
        // Two lines fail, but there is one question and then the closing box: Yes holds for the
        // rest of the run.
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].icon, MessageIcon::Question);
        QCOMPARE(asked[0].buttons, MessageButtons::YesNo);
        QVERIFY(asked[0].text.endsWith("\r\nDo you want to continue?"));
        QCOMPARE(asked[1].text, QString("Accomplished"));
        QCOMPARE(asked[1].icon, MessageIcon::Information);
        const QString result = window.resultText();
        // The question's first line is the failure's description. Taking it from there keeps the
        // engine's wording out of the expected text.
        const QString updateFailure = asked[0].text.section("\r\n", 0, 0);
        // A failure entry puts its description before the line and, unlike a success, has no blank
        // line after it.
        QVERIFY2(result.startsWith("'Success - select * from people where id > 2\r\n\r\n"
                                   "Failed " + updateFailure + "- update nosuch set a = 1\r\n"
                                   "Failed "), qPrintable(result));
        QVERIFY(result.contains("- select * from alsonot\r\n"
                                "Success - INSERT INTO people (id, name) VALUES (9, 'Nine')\r\n\r\n"));
        QVERIFY(result.endsWith(Summary + "4 Lines\r\n"));
        // The box gives its line breaks back as "\n", while the window's own result text keeps
        // "\r\n".
        QCOMPARE(window.TxtResult->toPlainText(), QString(result).replace("\r\n", "\n"));
        QCOMPARE(nameOf(f.databasePath(), 9), QString("Nine"));
        QCOMPARE(window.lblProgress->text(), QString("Lines run: 4"));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(window.cmdExecute->isEnabled());
        // The grid keeps the rows of the last query line that succeeded,
        // and the record source and title that describe them.
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from people where id > 2"));
        QCOMPARE(f.grid->windowTitle(), QString("select * from people where id > 2"));
        // Polled, because the count may reach the caption after the run has ended.
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("2 records"));
    }

    void aRunAnsweredNoEndsAtTheFailure()
    {
        PeopleGrid f;
        const QString script = f.dir.filePath("script.sql");
        // The second line has no brackets around people, so if it did run, the record source would
        // differ from the "[people]" checked below.
        writeFile(script, "delete from nosuch\nselect * from people\n");
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        f.s.prompter.answerMessage(MessageAnswer::No);
        run(window);
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        const QString description = f.s.prompter.asked()[0].text.section("\r\n", 0, 0);
        // An exact match, which also shows that a run ended by No writes no summary.
        QCOMPARE(window.resultText(), "'Failed " + description + "- delete from nosuch\r\n");
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from [people]"));  // as it was
    }

    void anEmptyScriptGivesTheSummaryAlone()
    {
        PeopleGrid f;
        const QString script = f.dir.filePath("empty.sql");
        // Only blanks, yet the run still counts as accomplished and reports zero lines.
        writeFile(script, "   \r\n\r\n");
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        QCOMPARE(f.s.prompter.messages(), QStringList{"Accomplished"});
        QCOMPARE(window.resultText(), "'" + Summary + "0 Lines\r\n");
    }

    void aScriptThatCannotBeOpenedAsksOnce()
    {
        PeopleGrid f;
        FrmStoredProcedure window(f.s.services, f.grid);
        // Nothing has written this file, so the failure comes from opening it.
        window.TxtStoredProcedureFile->setText(f.dir.filePath("none.sql"));
        f.s.prompter.answerMessage(MessageAnswer::No);
        run(window);
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QVERIFY(window.resultText().startsWith("Failed "));
        // The entry has the usual failure form, but there is no script line to put after the dash.
        // The opening apostrophe is missing here as well.
        QVERIFY(window.resultText().endsWith("- \r\n"));
    }

    void aLongScriptOfActionLinesRunsToTheEnd()
    {
        PeopleGrid f;
        QByteArray text;
        for (int i = 0; i < 400; ++i)
            text += "insert into people (id, name) values (" + QByteArray::number(100 + i) + ", 'n')\r\n";
        const QString script = f.dir.filePath("long.sql");
        writeFile(script, text);
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        QVERIFY(window.resultText().endsWith(Summary + "400 Lines\r\n"));
        // Each success takes two blocks, its line and a blank one, which makes 800. The summary
        // adds its heading, the "Executed" line and the empty block after the last line end: 803.
        QCOMPARE(window.TxtResult->document()->blockCount(), 400 * 2 + 3);
        QCOMPARE(window.lblProgress->text(), QString("Lines run: 400"));
    }

    void aRunNeverGetsMoreThanItsBatchAheadOfTheBox()
    {
        PeopleGrid f;
        // One transaction: the lines run far faster than the box looks.
        QByteArray text = "begin\r\n";
        QString expected = "'Success - begin\r\n\r\n";
        for (int i = 0; i < 400; ++i) {
            const QByteArray line = "insert into people (id, name) values (" + QByteArray::number(100 + i) + ", 'n')";
            text += line + "\r\n";
            expected += "Success - " + QString::fromLatin1(line) + "\r\n\r\n";
        }
        text += "commit\r\n";
        // The begin and commit lines are counted along with the 400 inserts.
        expected += "Success - commit\r\n\r\n" + Summary + "402 Lines\r\n";
        const QString script = f.dir.filePath("long.sql");
        writeFile(script, text);
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        // Each piece waits until the box has taken the one before it.
        window.resultBatchLimit = 1;
        // Keeps the size of the largest single insertion into the box; the signal's position and
        // removed count are ignored.
        int largestInsert = 0;
        connect(window.TxtResult->document(), &QTextDocument::contentsChange, this,
                [&](int, int, int added) { largestInsert = std::max(largestInsert, added); });
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        run(window);
        QCOMPARE(window.resultText(), expected);
        // The longest piece is the summary.
        QVERIFY2(largestInsert <= (Summary + "402 Lines\r\n").size(), qPrintable(QString::number(largestInsert)));
    }

    void cancelStopsARunAfterItsLineAndTheSummarySaysSo()
    {
        PeopleGrid f;
        QByteArray text;
        // Long enough for Cancel to arrive well before the end. No answers are queued, as nothing
        // should ask.
        for (int i = 0; i < 20000; ++i)
            text += "insert into people (id, name) values (" + QByteArray::number(100 + i) + ", 'n')\r\n";
        const QString script = f.dir.filePath("long.sql");
        writeFile(script, text);
        FrmStoredProcedure window(f.s.services, f.grid);
        window.show();
        window.TxtStoredProcedureFile->setText(script);
        window.cmdExecute->click();
        QVERIFY(window.running());
        // The window answers while the run goes on.
        QTRY_VERIFY(window.lblProgress->text() != "Lines run: 0" && !window.lblProgress->text().isEmpty());
        window.cmdCancel->click();
        QVERIFY(window.isVisible());  // Cancel stops the run, not the window
        QTRY_VERIFY(!window.running());
        const QString result = window.resultText();
        QVERIFY2(result.endsWith(QString(ScriptStoppedNote)), qPrintable(result.right(200)));
        // Takes the number between "Executed: " and " Lines". If either the heading or the number
        // were missing this would give 0 and fail the next check.
        const qint64 executed = result.section("Executed: ", 1).section(" Lines", 0, 0).toLongLong();
        QVERIFY(executed > 0 && executed < 20000);
        // Every line the summary counts ran, and no line after them.
        QCOMPARE(result.count("Success - "), executed);
        QVERIFY(f.s.prompter.messages().isEmpty());  // no "Accomplished"
        // With no run going, the same button closes the window.
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
    }

    // A query line runs in the grid window; Cancel and closing this window
    // end it in the engine as well, or a statement without end would hold
    // the run, and the grid, for ever.
    void cancelOrClosingEndsAQueryLineInTheEngine_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Cancel") << false;
        QTest::newRow("closing the window") << true;
    }

    void cancelOrClosingEndsAQueryLineInTheEngine()
    {
        QFETCH(bool, closeWindow);
        PeopleGrid f;
        const QString script = f.dir.filePath("endless.sql");
        // The first line gives a count to wait for, the second recurses without a limit and so
        // never finishes, and the third must not be reached.
        writeFile(script, "select * from people\r\n"
                          "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n\r\n"
                          "select * from people where id = 1\r\n");
        // The window deletes itself when closed.
        auto* window = new FrmStoredProcedure(f.s.services, f.grid);
        // Turns null when the window is deleted, so the test can see that without touching a dead
        // pointer.
        const QPointer<FrmStoredProcedure> alive(window);
        window->show();
        window->TxtStoredProcedureFile->setText(script);
        window->cmdExecute->click();
        // Both waits are needed: the count shows the first query is over, so the refresh seen next
        // belongs to the endless one.
        QTRY_COMPARE(window->lblProgress->text(), QString("Lines run: 1"));
        QTRY_VERIFY(f.grid->Adodc1->refreshing());
        if (closeWindow) {
            window->close();
            QTRY_VERIFY(!alive);
        } else {
            window->cmdCancel->click();
            QTRY_VERIFY_WITH_TIMEOUT(!window->running(), 10000);
            QVERIFY2(window->resultText().endsWith(QString(ScriptStoppedNote)),
                     qPrintable(window->resultText().right(300)));
            QVERIFY(!window->resultText().contains("id = 1"));
            // Cancelling a run leaves the window open, so in this case the test has to delete it.
            delete window;
        }
        // Checked for both rows. The refresh can end only if the query itself was stopped, not
        // merely abandoned by the script window.
        QTRY_VERIFY_WITH_TIMEOUT(!f.grid->Adodc1->refreshing(), 10000);
        QVERIFY(f.s.prompter.messages().isEmpty());
    }

    void escapeClosesTheWindowBetweenRunsOnly()
    {
        PeopleGrid f;
        const QString script = f.dir.filePath("one.sql");
        writeFile(script, "select * from people where id > 2\r\n");
        auto* window = new FrmStoredProcedure(f.s.services, f.grid);
        const QPointer<FrmStoredProcedure> alive(window);
        window->show();
        window->TxtStoredProcedureFile->setText(script);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        // The shared run helper waits for the end, but this test must press Esc in the middle, so
        // it keeps its own spy.
        QSignalSpy ended(window, &FrmStoredProcedure::runEnded);
        window->cmdExecute->click();
        QVERIFY(window->running());
        // Sent before the event loop has turned again, so the run is certain to be still on.
        QTest::keyClick(window->TxtStoredProcedureFile, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QVERIFY(ended.wait(30000));
        // Nor did Esc stop the run: its line ran and the summary follows.
        QCOMPARE(window->resultText(),
                 "'Success - select * from people where id > 2\r\n\r\n" + Summary + "1 Lines\r\n");
        QCOMPARE(f.s.prompter.messages(), QStringList{"Accomplished"});
        QTest::keyClick(window->TxtStoredProcedureFile, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    void closingTheGridWindowStopsTheRun()
    {
        PeopleGrid f;
        QByteArray text;
        // The ids go round from 0 to 4, so neighbouring lines are different queries.
        for (int i = 0; i < 20000; ++i)
            text += "select * from people where id = " + QByteArray::number(i % 5) + "\r\n";
        const QString script = f.dir.filePath("queries.sql");
        writeFile(script, text);
        FrmStoredProcedure window(f.s.services, f.grid);
        window.TxtStoredProcedureFile->setText(script);
        window.cmdExecute->click();
        QTRY_VERIFY(window.lblProgress->text() != "Lines run: 0" && !window.lblProgress->text().isEmpty());
        // Deleting the parent deletes the grid with it, in the middle of a run. f.grid dangles
        // from here on, so the checks below use only the script window, which must outlive the
        // grid and still report.
        delete f.grid->parentWidget();
        QTRY_VERIFY(!window.running());
        QVERIFY2(window.resultText().endsWith(QString(ScriptStoppedNote)), qPrintable(window.resultText().right(300)));
    }
};

// Supplies a main with an application object, which widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FrmStoredProcedureTest)
#include "FrmStoredProcedure_test.moc"
