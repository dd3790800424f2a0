/*
 * Drives FrmSQL, the single-statement window, over a grid showing a SQLite table of four people,
 * and checks where a statement ends up. A select goes to the grid's data control as its
 * RecordSource, while an update, insert, delete or transaction statement runs on a connection the
 * window opens for itself in the background. A test types a statement, presses a key or clicks
 * Execute, and calls settle before it looks at the grid, the log, the prompts or the database
 * file. Answers to message boxes and file dialogs are queued on the fixture's prompter before the
 * step that asks for them. The remaining tests cover layout, the log, the statement history,
 * colouring, and what happens while the database is locked.
 */
#include "app/GridFixture.h"

#include "app/forms/FrmSQL.h"
#include "app/forms/FrmStoredProcedure.h"
#include "app/StatementHistory.h"
#include "app/controls/SqlHighlighter.h"
#include "app/controls/Twips.h"
#include "data/sqlite/SqliteBackend.h"
#include "app/TemplateFolderSetting.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

using namespace fq;
using fqtest::nameOf;
using fqtest::PeopleGrid;

namespace {

// A twip is 1/1440 inch, so at 96 dpi a pixel takes 1440 / 96 = 15 of them: px(5055) is 337,
// px(1575) is 105.
int px(double twips) { return qRound(twips / 15.0); }  // the offscreen screen is 96 dpi

// Statements run in the background; this waits until the window and its
// grid are done with the last one.
void settle(FrmSQL& window)
{
    // Waits on two things, because a statement may run on the window's own connection or in the
    // grid's data control; a window whose grid is gone has just the first. After 10 seconds the
    // check fails, but QVERIFY returns from this helper alone, so the calling test carries on to
    // its own checks.
    QVERIFY(QTest::qWaitFor([&] {
        return !window.running() && (!window.FormGrid || !window.FormGrid->Adodc1->refreshing());
    }, 10000));
}

// setPlainText replaces the text and leaves the cursor at its start. Moving it to the end makes a
// following Enter append its line break instead of putting it before the statement.
void typeStatement(FrmSQL& window, const QString& text)
{
    window.txtSQL->setPlainText(text);
    window.txtSQL->moveCursor(QTextCursor::End);
}

// What the statement box draws the text at position with.
QTextCharFormat formatAt(const QPlainTextEdit* box, int position)
{
    // A syntax highlighter stores its colours in the block's layout and not in the document's
    // character formats, so asking a text cursor for its format would not show them.
    const QTextBlock block = box->document()->findBlock(position);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // Ranges count from the start of their block. With "people" at position 40 in a block that
        // starts at 35, at is 5, and a range with start 0 and length 4 ends before it.
        const int at = position - block.position();
        if (range.start <= at && at < range.start + range.length)
            return range.format;
    }
    // No range covers the position: the text is drawn plain, and the empty format has no
    // foreground property for a caller to find.
    return {};
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test it is
// named after. Every test builds a PeopleGrid of its own, so changes to the table do not reach the
// next one. The fixture is declared before the window: locals are destroyed in reverse order, and
// the window was given the fixture's services and grid.
class FrmSQLTest : public QObject {
    Q_OBJECT
private slots:
    void theSingleStatementWindowsControls()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        QCOMPARE(window.windowTitle(), QString("Single Statement"));
        QCOMPARE(window.Label1->text(), QString("SQL statement:"));
        // In pixels the box is 337 by 105 with its top at 24, so it ends at 129. The Execute
        // button starts at 2040 / 15 = 136, seven pixels below, a gap the resizing test expects to
        // stay.
        QCOMPARE(window.txtSQL->geometry(), QRect(0, px(360), px(5055), px(1575)));
        QCOMPARE(window.cmdExecute->text(), QString("&Execute"));
        QCOMPARE(window.cmdExecute->geometry(), QRect(px(1560), px(2040), px(1095), px(375)));
        QCOMPARE(window.cmdCancel->text(), QString("&Cancel"));
        QCOMPARE(window.TxtLog->geometry(), QRect(0, px(2520), px(5055), px(3255)));
        QCOMPARE(window.MnuExecute->text(), QString("Execute"));
        QCOMPARE(window.MnuSave->text(), QString("Save to file"));
        QVERIFY(window.connectionError().isEmpty());
        QVERIFY(f.s.prompter.asked().empty());
    }

    void theSqlWindowsStayAboveTheMainWindowAndAreListedInItsWindowsMenu()
    {
        PeopleGrid f;
        // A widget has a window handle once it is shown. The transient parent is compared with the
        // main window's handle further down, so the main window has to be up first.
        f.main.show();
        // Allocated with new because a closed window deletes itself, as the Escape test shows;
        // these two are closed at the end. The tests that keep the window on the stack never close
        // it.
        auto* single = new FrmSQL(f.s.services, f.grid);
        auto* script = new FrmStoredProcedure(f.s.services, f.grid);
        single->showModeless();
        script->showModeless();
        // Transient for the main window: a window manager keeps them above it.
        // On X11 only a dialog's transient parent is written as WM_TRANSIENT_FOR.
        for (QWidget* window : {static_cast<QWidget*>(single), static_cast<QWidget*>(script)}) {
            QCOMPARE(window->windowType(), Qt::Dialog);
            QVERIFY(window->windowHandle());
            QCOMPARE(window->windowHandle()->transientParent(), f.main.windowHandle());
        }
        // The menu brings its window list up to date on this signal, so emitting it stands in for
        // opening the menu.
        emit f.grid->MnuWindows->aboutToShow();
        QStringList listed;
        QAction* singleEntry = nullptr;
        for (QAction* action : f.grid->MnuWindows->actions()) {
            // Actions without the property yield an invalid variant, which reads as false, so the
            // menu's fixed commands drop out here.
            if (!action->property("windowEntry").toBool() || action->isSeparator())
                continue;
            listed << action->text();
            // Matched by its ending, as the entry's text begins with its number: "&2 Single
            // Statement".
            if (action->text().endsWith("Single Statement"))
                singleEntry = action;
        }
        QCOMPARE(listed, QStringList({"&1 select * from [people]", "&2 Single Statement", "&3 Stored Procedures"}));
        // Choosing an entry has to bring back a minimised window, not just activate it.
        single->showMinimized();
        singleEntry->trigger();
        QVERIFY(!single->isMinimized());
        single->close();
        script->close();
    }

    void openingTheLogKeepsTheWindowOnItsScreen()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        window.show();
        const QRect available = window.screen()->availableGeometry();
        // Puts the frame's lower edge one pixel above the end of the usable screen. Opening the
        // log adds (6240 - 2895) / 15 = 223 pixels, so a window that stayed where it is would hang
        // 222 pixels over the edge.
        window.move(window.x(), available.bottom() - window.frameGeometry().height());
        window.CmdLog->click();
        QVERIFY(window.TxtLog->isVisible() || window.height() > px(3000));
        QVERIFY2(window.frameGeometry().bottom() <= available.bottom(),
                 qPrintable(QString::number(window.frameGeometry().bottom())));
        // Moving up to make room must not push the caption off the top.
        QVERIFY(window.y() >= available.y());
    }

    void theLogButtonShowsAndHidesTheLog()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // The client area: the outer heights 2895 and 6240 less caption and borders.
        QCOMPARE(window.CmdLog->text(), QString("Log >>"));
        // The frame is subtracted because height() leaves out caption and borders. It drops out of
        // the difference between closed and open, which is 223 pixels whatever the frame measures.
        QCOMPARE(window.height(), px(2895 - FixedWindowFrameHeight));
        // The closed log is out of sight by geometry: the client area ends at or above the log's
        // top, 2520 / 15 = 168 pixels down.
        QVERIFY(window.height() <= window.TxtLog->y());
        window.CmdLog->click();
        QCOMPARE(window.CmdLog->text(), QString("<< Log"));
        QCOMPARE(window.height(), px(6240 - FixedWindowFrameHeight));
        QVERIFY(window.height() >= window.TxtLog->geometry().bottom());
        window.CmdLog->click();
        QCOMPARE(window.CmdLog->text(), QString("Log >>"));
        QCOMPARE(window.height(), px(2895 - FixedWindowFrameHeight));
    }

    void enterRunsASelectInTheGridAndLogsIt()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        const QString statement = "select * from people where id < 3";
        typeStatement(window, statement);
        // The statement is read before the box gets the key's line break, so this run goes out
        // without one, although the box holds one afterwards.
        QTest::keyClick(window.txtSQL, Qt::Key_Return);
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(f.grid->Adodc1->RecordSource(), statement);
        QCOMPARE(f.grid->windowTitle(), statement);
        // Retried, since the record count can reach the caption later than the end of the refresh
        // that settle waits for.
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("2 records"));
        QCOMPARE(f.grid->DataGrid1->model()->rowCount(), 2);
        // The log ends an entry with a line break and a blank line, and logText gives its breaks
        // as CR LF.
        QCOMPARE(window.logText(), statement + "\r\n\r\n");
        // Enter is not consumed: the box takes the line break.
        QCOMPARE(window.txtSQL->toPlainText(), statement + "\n");
    }

    void theLineBreakEnterLeavesIsDrawnAsABlankInTheCaption()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        const QString statement = "select * from people where id < 3";
        typeStatement(window, statement);
        QTest::keyClick(window.txtSQL, Qt::Key_Return);
        settle(window);
        // The line break the first Enter left goes into the next run.
        QTest::keyClick(window.txtSQL, Qt::Key_Return);
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        // The line break is kept as part of the statement, unlike the blanks around one, which are
        // dropped: the test with the capitals types two on either side and finds none in the log.
        QCOMPARE(f.grid->Adodc1->RecordSource(), statement + "\n");
        QCOMPARE(f.grid->windowTitle(), statement + "\n");
        QCOMPARE(f.grid->parentWidget()->windowTitle(), statement + " ");
        f.main.show();  // the Windows menu lists the windows shown
        emit f.grid->MnuWindows->aboutToShow();
        QStringList listed;
        for (QAction* action : f.grid->MnuWindows->actions()) {
            // The entries for windows are the checkable ones, so this filter skips the menu's
            // commands and separators.
            if (action->isCheckable())
                listed << action->text();
        }
        QCOMPARE(listed, QStringList{"&1 " + statement + " "});
    }

    void escapeClosesTheWindowUnlessAStatementRuns()
    {
        PeopleGrid f;
        auto* window = new FrmSQL(f.s.services, f.grid);
        // Becomes null when the window is deleted, which is how the last check sees that Escape
        // closed it for good.
        const QPointer<FrmSQL> alive(window);
        window->show();
        typeStatement(*window, "delete from people where id = 4");
        window->cmdExecute->click();
        // True at once after the click, because neither opening the connection nor running the
        // statement blocks the caller. The Escape below therefore arrives while the window is busy
        // and must be ignored.
        QVERIFY(window->running());
        QTest::keyClick(window->txtSQL, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        settle(*window);
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Smith"));
        // nameOf gives an empty string for an id that has no row.
        QCOMPARE(nameOf(f.databasePath(), 4), QString());  // the delete ran to its end
        QTest::keyClick(window->txtSQL, Qt::Key_Escape);
        // Retried, as the deletion may need another turn of the event loop.
        QTRY_VERIFY(!alive);
    }

    // The main window's Stop reaches a statement on the window's own
    // connection, in the engine: this one would never end by itself.
    void stopEndsAnActionStatementInTheEngine()
    {
        PeopleGrid f;
        f.main.show();
        // Queued before the run, since the message about the stopped statement appears while
        // settle is waiting and nothing else could answer it.
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        FrmSQL window(f.s.services, f.grid);
        // The condition cannot be decided until count(*) has read the whole recursion, which has
        // no end. Row 1 is therefore never reached for writing, and its name must still be Smith
        // after the stop.
        typeStatement(window, "update people set name = 'Gone' where id = 1 and 0 < "
                              "(with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n)");
        window.cmdExecute->click();
        // After the window's connection has opened, in the background too.
        QTRY_COMPARE(f.main.jobLabel()->text(), QString("Running the statement..."));
        QVERIFY(f.main.stopButton()->isVisible());
        f.main.stopButton()->click();
        settle(window);
        QCOMPARE(f.s.prompter.messages(), QStringList{StatementStopped});
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Smith"));
        QTRY_VERIFY(!f.main.stopButton()->isVisible());
    }

    void anUpdateInCapitalsRunsOnTheWindowsOwnConnection()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // Kept to compare with afterwards: a statement on the window's own connection must leave
        // the grid's source alone.
        const QString source = f.grid->Adodc1->RecordSource();
        const QString statement = "UPDATE people SET name = 'Changed' WHERE id = 1";
        typeStatement(window, "  " + statement + "  ");
        window.cmdExecute->click();
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Changed"));
        QCOMPARE(f.grid->Adodc1->RecordSource(), source);
        // The two blanks typed on either side are gone from the log, so what is logged is the
        // trimmed statement.
        QCOMPARE(window.logText(), statement + "\r\n\r\n");
    }

    void anActionStatementSaysHowManyRowsItChanged_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("status");  // the main window's status bar
        // Two of the four names begin with Smith, which gives the plural; the delete and the
        // insert below touch one row each and check the singular.
        QTest::newRow("update") << "update people set note = 'x' where name like 'Smith%'" << "2 rows affected";
        QTest::newRow("delete") << "delete from people where id = 4" << "1 row affected";
        QTest::newRow("insert") << "insert into people values (5, 'Temp', null, null)" << "1 row affected";
        // Matching no row is a success, and its count of 0 is still reported.
        QTest::newRow("nothing matched") << "update people set note = 'x' where id = 99" << "0 rows affected";
        // Succeeds without a row count, so the status bar stays empty and no message comes up.
        QTest::newRow("transaction") << "begin" << "";
        QTest::newRow("rejected") << "update nowhere set x = 1" << "";
    }

    void anActionStatementSaysHowManyRowsItChanged()
    {
        QFETCH(QString, statement);
        QFETCH(QString, status);
        PeopleGrid f;
        // An empty status stands for two cases, and only the rejected statement brings up a
        // message. An answer queued for "begin" would be left over and fail the allAnswersUsed
        // check at the end.
        if (status.isEmpty() && statement != "begin")
            f.s.prompter.answerMessage(MessageAnswer::Ok);
        FrmSQL window(f.s.services, f.grid);
        typeStatement(window, statement);
        window.cmdExecute->click();
        settle(window);
        QCOMPARE(f.main.statusBar()->currentMessage(), status);
        // Holds for the rejected row too: the log records what was run, whether or not it
        // succeeded.
        QCOMPARE(window.logText(), statement + "\r\n\r\n");
        QVERIFY(f.s.prompter.allAnswersUsed());
    }

    void aTransactionRunsOnTheWindowsOwnConnection()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        const QString source = f.grid->Adodc1->RecordSource();
        // All three have to reach the same connection. If each ran on a fresh one, the insert
        // would be committed by itself and row 5 would survive the rollback.
        for (const QString& statement :
             {QString("begin"), QString("insert into people values (5, 'Temp', null, null)"), QString("rollback")}) {
            typeStatement(window, statement);
            window.cmdExecute->click();
            settle(window);
        }
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(nameOf(f.databasePath(), 5), QString());
        QCOMPARE(f.grid->Adodc1->RecordSource(), source);
        QCOMPARE(window.logText(), "begin\r\n\r\ninsert into people values (5, 'Temp', null, null)\r\n\r\n"
                                   "rollback\r\n\r\n");
    }

    void anUpdateFollowedByALineBreakGoesToTheGrid()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // "update" counts as an action statement here when a blank follows it. With a line break
        // in that place the text is treated like a query and goes to the grid's data control.
        const QString statement = "update\npeople set name = 'Grid' where id = 2";
        typeStatement(window, statement);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        window.cmdExecute->click();
        settle(window);
        QCOMPARE(f.grid->Adodc1->RecordSource(), statement);
        // The data control ran it; it returns no records to count, and the
        // grid, now empty, says what it shows.
        QCOMPARE(f.s.prompter.messages(), QStringList{"The statement returned no records."});
        QCOMPARE(f.grid->windowTitle(), statement);
        QCOMPARE(f.grid->Adodc1->Caption(), QString("0 records"));
        QCOMPARE(f.grid->DataGrid1->model()->rowCount(), 0);
        QCOMPARE(nameOf(f.databasePath(), 2), QString("Grid"));
        // RecordSource keeps the bare line feed inside the statement, while the log shows the same
        // break as CR LF.
        QCOMPARE(window.logText(), "update\r\npeople set name = 'Grid' where id = 2\r\n\r\n");
    }

    void anEmptyStatementDoesNothing()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // Trimming leaves nothing, so the click ends without a run, a message or a log entry.
        typeStatement(window, "   ");
        window.cmdExecute->click();
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(window.logText(), QString());
    }

    void aRejectedStatementWarnsOnceAndIsLogged()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        typeStatement(window, "select * from nosuch");
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        window.cmdExecute->click();
        settle(window);
        // One failure gives one message: the grid and the window must not both report it.
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QCOMPARE(f.s.prompter.asked()[0].icon, MessageIcon::Exclamation);
        QVERIFY2(f.s.prompter.asked()[0].text.contains("nosuch"), qPrintable(f.s.prompter.asked()[0].text));
        QCOMPARE(window.logText(), QString("select * from nosuch\r\n\r\n"));
        // The rows shown stay, and with them what describes them.
        QCOMPARE(f.grid->windowTitle(), QString("select * from [people]"));
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from [people]"));
        QCOMPARE(f.grid->Adodc1->Caption(), QString("4 records"));
        QCOMPARE(f.grid->DataGrid1->model()->rowCount(), 4);
    }

    void aLogSelectionRunsInsteadOfTheStatementBox()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        typeStatement(window, "select * from people where id = 1");
        window.cmdExecute->click();
        settle(window);
        typeStatement(window, "select * from people where id = 2");
        window.cmdExecute->click();
        settle(window);
        // A new cursor stands at the start of the document. Moving it to the end of the line with
        // the anchor kept selects the first logged statement without its line break.
        QTextCursor cursor(window.TxtLog->document());
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        window.TxtLog->setTextCursor(cursor);
        window.cmdExecute->click();
        settle(window);
        // The box still holds the statement for id = 2, so a source with id = 1 can have come only
        // from the selection. Run this way, the statement is logged again as a third entry.
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from people where id = 1"));
        QCOMPARE(window.logText(), "select * from people where id = 1\r\n\r\n"
                                   "select * from people where id = 2\r\n\r\n"
                                   "select * from people where id = 1\r\n\r\n");
        QVERIFY(f.s.prompter.asked().empty());
    }

    void thePopupRunsTheSelectionWithoutLoggingIt()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // The selection made below covers the first statement. The second is there to show that
        // the popup runs what is selected and not the whole log.
        window.TxtLog->setPlainText("select * from nosuch\n\nselect * from people where id = 4\n\n");
        // Calls the mouse handler directly. With nothing selected, the popup must offer Execute
        // disabled.
        window.TxtLog_MouseUp(Qt::RightButton, {});
        QVERIFY(!window.MnuExecute->isEnabled());
        // Takes the popup down again, so that the next call opens it afresh and sets Execute by
        // the new selection.
        window.MnuFile->hide();
        QTextCursor cursor(window.TxtLog->document());
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        window.TxtLog->setTextCursor(cursor);
        window.TxtLog_MouseUp(Qt::RightButton, {});
        QVERIFY(window.MnuExecute->isEnabled());
        window.MnuFile->hide();
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        window.MnuExecute->trigger();
        settle(window);
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QVERIFY(f.s.prompter.asked()[0].text.contains(": "));
        // An error from the popup carries no icon, whereas the Execute button's error shows an
        // exclamation mark.
        QCOMPARE(f.s.prompter.asked()[0].icon, MessageIcon::None);
        // Same two statements as before the run: nothing was added, and the failing one is not
        // logged a second time.
        QCOMPARE(window.logText(), QString("select * from nosuch\r\n\r\nselect * from people where id = 4\r\n\r\n"));
    }

    void theSavedLogHoldsTheLogByteForByte()
    {
        PeopleGrid f;
        fqtest::ProgramFolderAt program(f.dir.filePath("program"));
        FrmSQL window(f.s.services, f.grid);
        typeStatement(window, "select * from people");
        window.cmdExecute->click();
        settle(window);
        typeStatement(window, "update people set name = 'x' where id = 3");
        window.cmdExecute->click();
        settle(window);
        const QString path = f.dir.filePath("log.sql");
        f.s.prompter.answerFile(path);
        // Saving asks twice, first for the file and then with the message that it is done, so an
        // answer of each kind is queued.
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        window.MnuSave->trigger();
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked[0].settings.Filter, QString("text (*.txt)|*.txt|sql (*.sql)|*.sql|All types|*.*"));
        QCOMPARE(asked[0].settings.InitDir, f.dir.path());  // the database's folder
        QCOMPARE(f.s.prompter.messages(), QStringList{"Saved successfully"});
        QCOMPARE(asked[1].icon, MessageIcon::Information);
        QFile file(path);
        // Opened without the Text flag, so that no platform turns CR LF into LF while reading and
        // the comparison sees the bytes on disk.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("select * from people\r\n\r\n"
                                            "update people set name = 'x' where id = 3\r\n\r\n"));
    }

    void aWindowWithoutItsConnectionSaysSoAndStillRunsQueries()
    {
        PeopleGrid f;
        // Has to come before the window is built, because the window takes the connection string
        // for its own connection from the grid. The grid has loaded its rows by then.
        f.grid->Adodc1->setConnectionString("Provider=Nonesuch;Data Source=x");
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        FrmSQL window(f.s.services, f.grid);
        // The opening fails in the background, so its message arrives some time after the
        // constructor has returned.
        QTRY_COMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QVERIFY(!window.connectionError().isEmpty());
        typeStatement(window, "delete from people");
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        window.cmdExecute->click();
        settle(window);
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(2));
        // The delete finds no connection and says so in a second message. It must not fall back on
        // another one: row 1 is still there.
        QVERIFY(f.s.prompter.asked()[1].text.contains("connection"));
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Smith"));
    }

    // Another program holds the database (BEGIN EXCLUSIVE in the sqlite3
    // shell): the window opens, and the windows go on, while its own
    // connection waits on the lock; a statement run meanwhile runs once it
    // is open.
    void theWindowOpensWhileItsConnectionWaitsOnALock()
    {
        PeopleGrid f;
        f.main.show();
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(f.databasePath()).constData(), &holder), SQLITE_OK);
        // An exclusive transaction keeps other connections from reading or writing the file, so
        // the window's own opening has to wait until the rollback.
        QCOMPARE(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        f.grid->MnuSinglStatement->trigger();
        auto* window = f.main.findChild<FrmSQL*>();
        QVERIFY(window && window->isVisible());
        // Back at once, the connection still opening, shown with its Stop.
        QVERIFY(f.s.prompter.asked().empty());
        // Opening the connection counts as running, which is also why settle can be used to wait
        // for it.
        QVERIFY(window->running());
        QCOMPARE(f.main.jobLabel()->text(), QString("Opening the connection..."));
        QVERIFY(f.main.stopButton()->isVisible());
        typeStatement(*window, "update people set name = 'Waited' where id = 1");
        // Clicked while the connection is still waiting: the statement is held back without a
        // message, and runs after the rollback below.
        window->cmdExecute->click();
        QVERIFY(f.s.prompter.asked().empty());
        // A zero timer fires when the event loop next turns. If the wait for the lock blocked this
        // thread, it would not fire and the windows would be frozen.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        // The lock has to go before settle, as nothing else in the test would let the opening
        // finish.
        QCOMPARE(sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        settle(*window);
        QVERIFY2(f.s.prompter.asked().empty(), qPrintable(f.s.prompter.messages().join("; ")));
        QVERIFY(window->connectionError().isEmpty());
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Waited"));
        QCOMPARE(f.main.statusBar()->currentMessage(), QString("1 row affected"));
        window->close();
    }

    // Its connection failed to open (the database was locked then): the
    // window opens it again for its next statement.
    void aWindowWhoseConnectionFailedOpensItAgainAtItsNextStatement()
    {
        PeopleGrid f;
        f.main.show();
        // With a short busy timeout the opening gives up on the lock within the time QTRY_COMPARE
        // waits, instead of staying in the waiting state the test before this one looks at.
        setSqliteBusyTimeoutForTesting(50);
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(f.databasePath()).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        FrmSQL window(f.s.services, f.grid);
        QTRY_COMPARE(f.s.prompter.messages().size(), 1);
        QVERIFY2(f.s.prompter.messages()[0].contains("database is locked"), qPrintable(f.s.prompter.messages()[0]));
        QVERIFY(!window.connectionError().isEmpty());
        // Lets the failed opening end while the lock is still held. The success below can then
        // come only from a second opening, not from the first one getting through late.
        settle(window);
        QCOMPARE(sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        setSqliteBusyTimeoutForTesting(0);
        typeStatement(window, "update people set name = 'Again' where id = 1");
        window.cmdExecute->click();
        settle(window);
        // Still the one message from the failed opening: opening again at the statement is silent
        // when it works.
        QCOMPARE(f.s.prompter.messages().size(), 1);
        QVERIFY(window.connectionError().isEmpty());
        QCOMPARE(nameOf(f.databasePath(), 1), QString("Again"));
    }

    void theWindowGrowsAndTheStatementBoxWithIt()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        window.show();
        const QSize design = window.size();
        window.resize(design + QSize(200, 150));
        // With the log closed, the box takes all of the extra size: 337 + 200 by 105 + 150, which
        // is 537 by 255.
        QTRY_COMPARE(window.txtSQL->geometry(), QRect(0, px(360), px(5055) + 200, px(1575) + 150));
        // The buttons keep to the box's right edge and below it.
        QCOMPARE(window.CmdLog->geometry().right(), window.txtSQL->geometry().right());
        // The box ends at 24 + 255 = 279, and the button keeps its seven pixels (136 - 129) below
        // that, at 286. The 1 is there because QRect::bottom() is the last row inside the
        // rectangle.
        QCOMPARE(window.cmdExecute->y(), window.txtSQL->geometry().bottom() + 1 + px(2040) - px(1935));
        QVERIFY(window.TxtLog->y() >= window.height()); // the log still out of sight
        // The log shown: it reaches the window's bottom, and the statement box
        // and the log share what the window has beyond the design.
        window.CmdLog->click();
        // The window grows by the log's 223 pixels on top of the 150 it already had, so opening
        // the log takes nothing from the earlier resize.
        QCOMPARE(window.height(), design.height() + 150 + px(6240) - px(2895));
        // The 150 extra pixels are now halved: the box falls back from 255 to 105 + 75 = 180, and
        // the log gets the other 75.
        QCOMPARE(window.txtSQL->height(), px(1575) + 75);
        QCOMPARE(window.TxtLog->geometry().bottom(), window.height() - 1);
        QCOMPARE(window.TxtLog->width(), window.width());
        window.CmdLog->click();
        QCOMPARE(window.size(), design + QSize(200, 150));
        window.showMaximized();
        // Retried, because the new size may arrive only after showMaximized has returned.
        QTRY_VERIFY(window.txtSQL->height() > px(1575) + 150);
        QCOMPARE(window.txtSQL->width(), window.width());
        // The log shown while maximised is there when the window is back to its size.
        window.CmdLog->click();
        QVERIFY(window.TxtLog->height() > px(3255));
        window.showNormal();
        // The size from before, as a window manager restores it (offscreen has none to).
        window.resize(design + QSize(200, 150));
        // The size restored is the one from when the log was closed. The window must add the log's
        // 223 pixels to it, since the log was opened while maximised and could not enlarge it
        // then.
        QTRY_COMPARE(window.size(), design + QSize(200, 150 + px(6240) - px(2895)));
        QCOMPARE(window.TxtLog->geometry().bottom(), window.height() - 1);
        QVERIFY(window.TxtLog->height() >= px(3255));
    }

    // Enter runs and leaves its line break; Shift+Enter only breaks the line;
    // Ctrl+Enter and F5 run and leave the text as it is.
    void theStatementBoxsKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("left"); // in the statement box after it
        const QString statement = "select * from people where id < 3";
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << statement + "\n";
        // The keypad's key has a code of its own and arrives with KeypadModifier set, so a check
        // for no modifiers at all would miss it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << statement + "\n";
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << statement + "\n";
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << statement;
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << true << statement;
    }

    void theStatementBoxsKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, runs);
        QFETCH(QString, left);
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        window.show();
        const QString statement = "select * from people where id < 3";
        typeStatement(window, statement);
        // The table carries key and modifiers as plain ints, which are turned back into Qt's types
        // here.
        QTest::keyClick(window.txtSQL, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(window.txtSQL->toPlainText(), left);
        QCOMPARE(window.logText(), runs ? statement + "\r\n\r\n" : QString());
        // When the key does not run anything, the grid keeps the source it was opened with.
        QCOMPARE(f.grid->Adodc1->RecordSource(), runs ? statement : QString("select * from [people]"));
    }

    void aStatementTypedOverTwoLinesRunsWhole()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        window.show();
        // keyClicks types into whatever the box holds, so the box is emptied first.
        window.txtSQL->clear();
        QTest::keyClicks(window.txtSQL, "select * from people");
        QTest::keyClick(window.txtSQL, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(window.txtSQL, "where id < 3");
        QTest::keyClick(window.txtSQL, Qt::Key_Return);
        settle(window);
        QVERIFY(f.s.prompter.asked().empty());
        // The break from Shift+Enter is part of the statement, and the one from the final Enter is
        // not, as that key runs the text before adding its own.
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from people\nwhere id < 3"));
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("2 records"));
        QCOMPARE(window.logText(), QString("select * from people\r\nwhere id < 3\r\n\r\n"));
    }

    void ctrlUpAndDownRecallTheConnectionsStatements()
    {
        PeopleGrid f;
        // Two queries and an update, so the history is seen to take in statements from both paths,
        // the grid's and the window's own connection.
        const QStringList statements = {"select * from people where id = 1", "select name from people",
                                        "update people set note = 'y' where id = 2"};
        {
            // The inner scope destroys this window before the next one is built, so what the
            // second recalls must have been stored outside the window.
            FrmSQL window(f.s.services, f.grid);
            for (const QString& statement : statements) {
                typeStatement(window, statement);
                window.cmdExecute->click();
                settle(window);
            }
        }
        // The list runs from oldest to newest, which is why the first Ctrl+Up below gives
        // statements[2].
        QCOMPARE(statementHistory(f.grid->Adodc1->ConnectionString()), statements);
        // Another window, another day: the history is the connection's.
        FrmSQL window(f.s.services, f.grid);
        window.show();
        // Typed but never run, so it is not in the history. The window has to set it aside at the
        // first Ctrl+Up and hand it back when Ctrl+Down passes the newest entry.
        typeStatement(window, "select count(*)");
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(window.txtSQL, key, Qt::ControlModifier);
            return window.txtSQL->toPlainText();
        };
        QCOMPARE(press(Qt::Key_Up), statements[2]);
        QCOMPARE(press(Qt::Key_Up), statements[1]);
        QCOMPARE(press(Qt::Key_Up), statements[0]);
        QCOMPARE(press(Qt::Key_Up), statements[0]); // the oldest stays
        QCOMPARE(press(Qt::Key_Down), statements[1]);
        QCOMPARE(press(Qt::Key_Down), statements[2]);
        QCOMPARE(press(Qt::Key_Down), QString("select count(*)")); // what was being typed
        QCOMPARE(press(Qt::Key_Down), QString("select count(*)"));
        QVERIFY(f.s.prompter.asked().empty());
        QCOMPARE(window.logText(), QString()); // recalling runs nothing
    }

    void theHistoryInTheFileHoldsNoPassword()
    {
        PeopleGrid f;
        // Set before the window is built, so that both the window's connection and the key of its
        // history come from a string with a password in it.
        f.grid->Adodc1->setConnectionString(f.grid->Adodc1->ConnectionString() + ";Pwd=Hunter2secret");
        FrmSQL window(f.s.services, f.grid);
        for (const QString& statement :
             {QString("select * from people where id = 1"), QString("select 'Hunter2secret' as x"),
              QString("update people set note = 'x' where id = 9")}) {
            typeStatement(window, statement);
            window.cmdExecute->click();
            settle(window);
        }
        const QByteArray file = fqtest::fileBytes(configurationFilePath());
        // Shows that the history really is written to this file; without it, the check for the
        // missing password would pass on an empty one.
        QVERIFY2(file.contains("select * from people where id = 1"), file.constData());
        QVERIFY2(!file.contains("Hunter2secret"), file.constData());
        QCOMPARE(statementHistory(f.grid->Adodc1->ConnectionString()),
                 QStringList({"select * from people where id = 1", "update people set note = 'x' where id = 9"}));
    }

    void theLogScrollsToTheNewestStatement()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        window.show();
        window.CmdLog->click();
        QString earlier;
        // 60 statements with a blank line after each make 120 lines, far more than the log can
        // show, so there is something to scroll.
        for (int i = 0; i < 60; ++i)
            earlier += QString("select %1\n\n").arg(i);
        window.TxtLog->setPlainText(earlier);
        typeStatement(window, "select * from people");
        window.cmdExecute->click();
        settle(window);
        QScrollBar* bar = window.TxtLog->verticalScrollBar();
        // Without a range to scroll, value and maximum would both be 0 and the comparison below
        // would prove nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void savingTheLogAsksBeforeReplacingAFile()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        f.s.prompter.answerFile({}); // cancelled
        window.MnuSave->trigger();
        // The file dialog is the only question: cancelling it ends the save without a message.
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        // The question to confirm overwriting is switched on for this dialog alone. The window's
        // CommonDialog1 is used again later, so its own setting must be unchanged afterwards.
        QVERIFY(f.s.prompter.asked()[0].settings.confirmsOverwrite());
        QVERIFY(!window.CommonDialog1.confirmsOverwrite()); // for the dialogs after it, as they were
    }

    // Keywords, strings, names, comments and numbers, as the connection's
    // database reads them: here SQLite's, where "#" opens no comment.
    void theStatementIsColouredAsItsDatabaseReadsIt()
    {
        PeopleGrid f;
        FrmSQL window(f.s.services, f.grid);
        // The reading comes with the connection, which opens in the background.
        settle(window);
        const QString text = "select [a b], 'it', 42 # x\n-- note\nfrom people";
        window.txtSQL->setPlainText(text);
        const SqlHighlighter* highlighter = window.highlighter();
        QVERIFY(highlighter);
        // Gives the kind whose colour the first character of piece is drawn in, or -1 for plain
        // text. Kinds are tried in the order listed, so two with the same colour would both come
        // back as the earlier one.
        const auto kindAt = [&](const QString& piece) {
            const QTextCharFormat format = formatAt(window.txtSQL, int(text.indexOf(piece)));
            for (SqlTokenKind kind : {SqlTokenKind::Word, SqlTokenKind::String, SqlTokenKind::QuotedName,
                                      SqlTokenKind::Number, SqlTokenKind::Comment}) {
                if (format.foreground() == highlighter->formatFor(kind).foreground()
                    && format.hasProperty(QTextFormat::ForegroundBrush))
                    return int(kind);
            }
            return -1;
        };
        QCOMPARE(kindAt("select"), int(SqlTokenKind::Word));
        QCOMPARE(kindAt("from"), int(SqlTokenKind::Word));
        // An ordinary name is no keyword and stays plain, unlike the bracketed one below.
        QCOMPARE(kindAt("people"), -1);
        QCOMPARE(kindAt("[a b]"), int(SqlTokenKind::QuotedName));
        QCOMPARE(kindAt("'it'"), int(SqlTokenKind::String));
        QCOMPARE(kindAt("42"), int(SqlTokenKind::Number));
        // Where "#" opened a comment, this position and the x after it would both come back as
        // Comment.
        QCOMPARE(kindAt("# x"), -1);
        QCOMPARE(kindAt("x\n"), -1);
        QCOMPARE(kindAt("-- note"), int(SqlTokenKind::Comment));
    }

    void theGridOpensTheSqlWindowsOnItself()
    {
        PeopleGrid f;
        f.grid->MnuSinglStatement->trigger();
        f.grid->MnuMultipleStatement->trigger();
        // The windows are found as children of the main window, so the grid's commands must have
        // given them that parent.
        auto* single = f.main.findChild<FrmSQL*>();
        auto* script = f.main.findChild<FrmStoredProcedure*>();
        QVERIFY(single && script);
        // Opened from the grid, the window starts with the statement the grid is showing.
        QCOMPARE(single->txtSQL->toPlainText(), QString("select * from [people]"));
        QCOMPARE(single->FormGrid.data(), f.grid);
        QCOMPARE(script->FormGrid.data(), f.grid);
        QVERIFY(single->isVisible() && script->isVisible());
        single->close();
        script->close();
    }
};

// Supplies main, with a QApplication for the widgets. The .moc file is included after it because a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(FrmSQLTest)
#include "FrmSQL_test.moc"
