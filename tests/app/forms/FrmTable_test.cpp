/*
 * Drives the table picker against SQLite databases and checks what it lists, what it opens and
 * what it says when a connection or a statement fails. A typical case builds scripted services, a
 * main window and a picker, sets ConnectionString, calls Form_Load and waits with settled() before
 * it looks at the list. Opening works the same way: a click, a key or cmdOpen_Click starts it,
 * settled() waits, and the title, RecordSource and Caption of the grid window in FormGrid show the
 * result. Answers to prompts are queued before the step that asks for them. Cases that start from
 * the main window wait for the picker to appear among its children instead.
 */
#include "app/AppTestSupport.h"

#include "app/controls/Adodc.h"
#include "app/controls/GridEdits.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmSQL.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"
#include "data/connection/Connection.h"
#include "support/SqliteFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace fq;
using fqtest::ScriptedServices;

namespace {

// Rows come back in display order, so comparing the result with a list checks the sorting as well
// as the names.
QStringList listed(const FrmTable& picker)
{
    QStringList names;
    for (int i = 0; i < picker.ListTable->count(); ++i)
        names << picker.ListTable->item(i)->text();
    return names;
}

// The listing and the opening run in the background; this waits for them.
bool settled(const FrmTable& picker)
{
    // Gives false if the picker is still busy after 10 seconds, so callers wrap it in QVERIFY. It
    // returns at once when nothing runs, which means the work must be started before this is
    // called.
    return QTest::qWaitFor([&] { return !picker.busy(); }, 10000);
}

// The grid's ConnectionString() is compared with this exact text, so the picker has to pass it on
// unchanged.
QString sqlite(const QString& path) { return "Provider=SQLite;Data Source=" + path; }

// One table and one view tell the two listing rules apart: {"t"} where views are left out, {"t",
// "v"} where they are kept.
const char* const TableAndView = "create table t (x integer); create view v as select x from t;";

} // namespace

// Qt Test runs each private slot as a case, and a slot ending in _data fills the rows for the slot
// of the same name. Cases share no services or windows; each one builds its own.
class FrmTableTest : public QObject {
    Q_OBJECT
private slots:
    // A new database has no table to open: an empty grid window on it is
    // offered instead, whose SQL window creates the first one.
    void aDatabaseWithNoTablesOpensAnEmptyGridWhoseSqlWindowsWork()
    {
        // Declared before the windows so that it is destroyed after them: locals go in reverse
        // order, and the folder must outlive whatever holds the database file open.
        QTemporaryDir dir;
        const QString path = dir.filePath("new.db");
        // A lone view gives the file real content while leaving the picker with nothing to list.
        QVERIFY(fqtest::makeDatabase(path, "create view v as select 1 as one;"));
        fqtest::ConfigFolderAt config(dir.filePath("config"));
        ScriptedServices s;
        s.prompter.answerInput(sqlite(path));
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        main.EnterConnectionString();
        FrmTable* picker = nullptr;
        // QTRY_VERIFY evaluates its expression again on each try, so the assignment looks the
        // picker up afresh until it exists and is visible. The && keeps a null pointer from being
        // used.
        QTRY_VERIFY((picker = main.findChild<FrmTable*>()) && picker->isVisible());
        QVERIFY(picker->lblNoTables->isVisible());
        QCOMPARE(picker->lblNoTables->text(), QString("This database has no tables."));
        QVERIFY(picker->cmdEmptyGrid->isVisible());
        QCOMPARE(picker->cmdEmptyGrid->text(), QString("Open an &Empty Grid"));
        QTest::keyClick(picker->cmdEmptyGrid, Qt::Key_Return); // it has the focus: Enter goes on
        QTRY_VERIFY(!main.findChild<FrmTable*>());
        const auto grids = main.findChildren<FrmGrid*>();
        QCOMPARE(grids.size(), 1);
        FrmGrid* grid = grids.first();
        QVERIFY(grid->inWorkspace() && grid->isVisible());
        QCOMPARE(grid->Adodc1->ConnectionString(), sqlite(path));
        // An untouched grid window has the caption "Adodc1", so "0 records" shows that the
        // connection was handed over although no table was opened.
        QCOMPARE(grid->Adodc1->Caption(), QString("0 records"));

        grid->MnuSinglStatement->trigger();
        auto* window = main.findChild<FrmSQL*>();
        QVERIFY(window && window->connectionError().isEmpty());
        // The failing statement comes first to show that the window survives an error and still
        // runs the statements after it.
        window->txtSQL->setPlainText("insert into nowhere values (1)");
        s.prompter.answerMessage(MessageAnswer::Ok); // no such table, yet
        window->cmdExecute->click();
        // The next statement may go in only when this one has ended, and the click returns before
        // that.
        QTRY_VERIFY(!window->running());
        window->txtSQL->setPlainText("create table first (x integer)");
        s.prompter.answerMessage(MessageAnswer::Ok); // it returns no records, and says so
        window->cmdExecute->click();
        QTRY_VERIFY(!grid->Adodc1->refreshing());
        // Holds once both queued answers are taken, which makes last() below the message about the
        // create statement and not the earlier error.
        QTRY_VERIFY(s.prompter.allAnswersUsed());
        QCOMPARE(s.prompter.messages().last(), QString("The statement returned no records."));
        window->txtSQL->setPlainText("insert into first values (7)");
        // No answer is queued here: unlike the create statement, an insert that works is expected
        // to say nothing, and the count of 2 at the end checks that.
        window->cmdExecute->click();
        QTRY_VERIFY(!window->running());
        window->txtSQL->setPlainText("select * from first");
        window->cmdExecute->click();
        // The caption keeps the plural for a single record.
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("1 records"));
        QCOMPARE(s.prompter.messages().size(), 2);
        window->close();
    }

    void listsTablesButNotViews()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmTable picker(s.services, &main);
        QCOMPARE(picker.windowTitle(), QString("Tables"));
        QCOMPARE(picker.cmdOpen->text(), QString("&Open"));
        QCOMPARE(picker.cmdCancel->text(), QString("&Cancel"));
        // The connection string has to be set before Form_Load, which starts the listing with it.
        // No FormGrid is needed as long as nothing is opened.
        picker.ConnectionString = fqtest::demoConnectionString();
        picker.Form_Load();
        QVERIFY(settled(picker));
        // The exact comparison covers three things: the alphabetical order, a name with a space in
        // it, and the absence of the database's views.
        QCOMPARE(listed(picker), QStringList({"customers", "order_lines", "orders", "products",
                                              "supplier contacts"}));
        QVERIFY(s.prompter.asked().empty());
    }

    void anExcelConnectionListsEveryRow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        // "Excel export.db" matches by the word in a different case and "book.xls" by its ending.
        // "book.db" has neither, so its view is left out.
        QTest::newRow("excel") << "Excel export.db" << QStringList({"t", "v"});
        QTest::newRow(".xls") << "book.xls" << QStringList({"t", "v"});
        QTest::newRow("other") << "book.db" << QStringList({"t"});
    }

    // The same database is made for each row, so a difference in the listing can come only from
    // the file name.
    void anExcelConnectionListsEveryRow()
    {
        // The rule reads the connection string back from the open
        // connection; a SQLite file whose name mentions excel stands in.
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QVERIFY(fqtest::makeDatabase(path, TableAndView));
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmTable picker(s.services, &main);
        picker.ConnectionString = sqlite(path);
        picker.Form_Load();
        QVERIFY(settled(picker));
        QCOMPARE(listed(picker), names);
    }

    void aDatabaseWithOnlyViewsListsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("views.db");
        QVERIFY(fqtest::makeDatabase(path, "create view v1 as select 1 as one; create view v2 as select 2 as two;"));
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmTable picker(s.services, &main);
        picker.ConnectionString = sqlite(path);
        picker.Form_Load();
        QVERIFY(settled(picker));
        // An empty listing is an ordinary result and not an error, so no message may appear
        // either.
        QVERIFY(listed(picker).isEmpty());
        QVERIFY(s.prompter.asked().empty());
    }

    void openIsOfferedOnlyForAChosenTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("clearChoice");
        QTest::addColumn<bool>("openEnabled");
        QTest::addColumn<bool>("saysNoTables");
        // Nothing here selects a row, so this case also requires that the listing itself makes the
        // first table current.
        QTest::newRow("tables, the first chosen") << TableAndView << false << true << false;
        QTest::newRow("tables, none chosen") << TableAndView << true << false << false;
        QTest::newRow("no tables") << "create view v as select 1 as one;" << false << false << true;
    }

    void openIsOfferedOnlyForAChosenTable()
    {
        QFETCH(QString, sql);
        QFETCH(bool, clearChoice);
        QFETCH(bool, openEnabled);
        QFETCH(bool, saysNoTables);
        QTemporaryDir dir;
        const QString path = dir.filePath("db.db");
        QVERIFY(fqtest::makeDatabase(path, sql));
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmTable picker(s.services, &main);
        picker.ConnectionString = sqlite(path);
        picker.Form_Load();
        // Form_Load returns with the listing still under way, so this has to be read before
        // settled() lets the event loop run.
        QVERIFY(!picker.cmdOpen->isEnabled());  // while listing
        QVERIFY(settled(picker));
        // isVisible() is false for a child of a hidden window, so the picker must be shown before
        // the label can be checked.
        picker.show();
        // Row -1 clears the current item, which leaves a filled list with no table chosen.
        if (clearChoice)
            picker.ListTable->setCurrentRow(-1);
        QCOMPARE(picker.cmdOpen->isEnabled(), openEnabled);
        QCOMPARE(picker.lblNoTables->isVisible(), saysNoTables);
        // Enter in the list opens only what Open would.
        QTest::keyClick(picker.ListTable, Qt::Key_Return);
        // Read straight after the key, busy() tells whether an opening began. After settled() it
        // would be false in both cases.
        QCOMPARE(picker.busy(), openEnabled);
        QVERIFY(settled(picker));
        QVERIFY(s.prompter.asked().empty());
    }

    void aConnectionThatFailsSaysSoOnceAndLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("connectionString");
        // The three strings are wrong in different ways: a file that cannot be found, no path at
        // all, and a driver that does not exist. The user should see the same single message for
        // all of them.
        QTest::newRow("missing file") << sqlite("/nonexistent/missing.db");
        QTest::newRow("empty path") << QString("Provider=SQLite;Data Source=");
        QTest::newRow("no such driver") << QString("Driver={No Such Driver};Server=x");
    }

    void aConnectionThatFailsSaysSoOnceAndLeavesNothingBehind()
    {
        QFETCH(QString, connectionString);
        ScriptedServices s;
        s.prompter.answerInput(connectionString);
        // One answer for one message. The connection string prompt takes the answer queued before
        // it.
        s.prompter.answerMessage(MessageAnswer::Ok);
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        main.EnterConnectionString();
        // No picker shows, and no grid window stays, empty or not.
        QTRY_VERIFY(!main.findChild<FrmTable*>());
        QTRY_VERIFY(main.findChildren<FrmGrid*>().isEmpty());
        QCOMPARE(s.prompter.messages().size(), 1);
        // asked() holds the prompts in order: 0 is the connection string input, 1 is the error
        // message.
        QCOMPARE(s.prompter.asked()[1].icon, MessageIcon::Exclamation);
        // ADO uses these words when a closed object is used, so finding them would mean that the
        // message tells of a follow-on failure and not of the connection itself.
        QVERIFY(!s.prompter.messages()[0].contains("Operation is not allowed"));
    }

    void theListingAndTheOpeningShareOneConnection()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        FrmTable picker(s.services, &main, &main);
        picker.ConnectionString = fqtest::demoConnectionString();
        picker.FormGrid = grid;
        // The counter is not tied to this case's objects and may already have counted earlier
        // cases, so the difference is what gets checked.
        const int before = connectionsOpenedForTesting();
        picker.Form_Load();
        QVERIFY(settled(picker));
        picker.ListTable->setCurrentRow(0);
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("6 records"));
        // Beside them only the edits' own read-write connection, once they
        // have checked what can be edited.
        QTRY_VERIFY(!grid->Adodc1->edits()->checking());
        QVERIFY(grid->Adodc1->editConnection());
        // One connection serves both listing and opening, and the edits add the second. Separate
        // connections for listing and opening would make this 3. Reading the counter before
        // checking() ends could miss the edits' connection.
        QCOMPARE(connectionsOpenedForTesting() - before, 2);
    }

    // One line a name, in the form `tables` prints; Open reads the table itself.
    void aNameWithALineBreakShowsOnOneLineAndOpens()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("names.db");
        // The table named "line" has no rows, so opening a name cut off at the break would show "0
        // records" instead of the expected "1 records".
        fqtest::makeSqliteFile(path, "create table \"line\nbreak\" (n); insert into \"line\nbreak\" values (1);"
                                     "create table \"line\" (n);");
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        FrmTable picker(s.services, &main, &main);
        picker.ConnectionString = sqlite(path);
        picker.FormGrid = grid;
        picker.Form_Load();
        QVERIFY(settled(picker));
        // The second entry holds a backslash and an n, two characters in place of the line break.
        QCOMPARE(listed(picker), QStringList({"line", "line\\nbreak"}));
        picker.ListTable->setCurrentRow(1);
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        // The statement carries the real line break again, so it cannot have been built from the
        // text shown in the list.
        QCOMPARE(grid->Adodc1->RecordSource(), QString("select * from [line\nbreak]"));
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("1 records"));
        QVERIFY(s.prompter.asked().empty());
    }

    void openLoadsTheTableIntoTheGridWindow()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        // Title and caption before anything is opened; both must have changed by the end.
        QCOMPARE(grid->windowTitle(), QString("Formquill"));
        QCOMPARE(grid->Adodc1->Caption(), QString("Adodc1"));
        FrmTable picker(s.services, &main, &main);
        picker.ConnectionString = fqtest::demoConnectionString();
        picker.FormGrid = grid;
        picker.Form_Load();
        QVERIFY(settled(picker));
        picker.ListTable->setCurrentRow(0);  // customers
        // Shown first so that the check for a hidden picker below proves that opening closed it.
        picker.show();
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(grid->inWorkspace());
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->windowTitle(), QString("select * from [customers]"));
        QCOMPARE(grid->Adodc1->RecordSource(), QString("select * from [customers]"));
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("6 records"));
        // The caption and the grid's model must agree on the number of rows. Header 1 is the
        // second column, as sections count from 0.
        QCOMPARE(grid->DataGrid1->model()->rowCount(), 6);
        QCOMPARE(grid->DataGrid1->model()->headerData(1, Qt::Horizontal).toString(), QString("name"));
        QVERIFY(s.prompter.asked().empty());
    }

    void aNameWithABracketOpensThatTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.db");
        QVERIFY(fqtest::makeDatabase(path, "create table \"a]b\" (x integer); insert into \"a]b\" values (1);"));
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        FrmTable picker(s.services, &main, &main);
        picker.ConnectionString = sqlite(path);
        picker.FormGrid = grid;
        picker.Form_Load();
        QVERIFY(settled(picker));
        QCOMPARE(listed(picker), QStringList({"a]b"}));
        picker.show();
        // No row is set here: the opening relies on the listing having made the only entry
        // current.
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        QVERIFY(!picker.isVisible());
        QVERIFY(grid->isVisible());
        // Inside square brackets the "]" in the name would end the quoting early, [a]b] reading as
        // the name a with b] left over. Backticks are used for such a name instead.
        QCOMPARE(grid->windowTitle(), QString("select * from `a]b`"));
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("1 records"));
        QVERIFY(s.prompter.messages().isEmpty());
    }

    void anOpenThatFailsSaysSoOnceAndThePickerStaysForAnotherChoice()
    {
        ScriptedServices s;
        // A single answer for the whole case, since the second opening must not ask anything.
        s.prompter.answerMessage(MessageAnswer::Ok);
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        FrmTable picker(s.services, &main, &main);
        picker.ConnectionString = fqtest::demoConnectionString();
        picker.FormGrid = grid;
        picker.Form_Load();
        QVERIFY(settled(picker));
        picker.show();
        picker.ListTable->setCurrentRow(-1);  // no name: "select * from []" fails
        // Called directly because the Open button is disabled while no row is current, so a click
        // would do nothing.
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        QCOMPARE(s.prompter.messages().size(), 1);
        QVERIFY(picker.isVisible());
        // The failed statement must leave the grid window as it was: outside the workspace, with
        // its first title and no RecordSource.
        QVERIFY(!grid->inWorkspace());
        QCOMPARE(grid->windowTitle(), QString("Formquill"));
        QCOMPARE(grid->Adodc1->RecordSource(), QString());

        // The second try uses the same picker without another Form_Load, so a failed opening must
        // leave its connection and list usable.
        picker.ListTable->setCurrentRow(0);
        picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        QVERIFY(!picker.isVisible());
        QVERIFY(grid->inWorkspace());
        QCOMPARE(grid->windowTitle(), QString("select * from [customers]"));
        QCOMPARE(s.prompter.messages().size(), 1);
    }

    void everyWayToOpenOrCancelDoesWhatItSays()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        // Makes a fresh picker with the given row current, always on the same grid window. The
        // result of settled() is dropped because QVERIFY returns without a value and this lambda
        // has to return the picker.
        const auto shownPicker = [&](int row) {
            auto picker = std::make_unique<FrmTable>(s.services, &main, &main);
            picker->ConnectionString = fqtest::demoConnectionString();
            picker->FormGrid = grid;
            picker->Form_Load();
            settled(*picker);
            picker->ListTable->setCurrentRow(row);
            picker->show();
            return picker;
        };

        // Enter in the list opens the current name.
        auto picker = shownPicker(2);  // orders
        QTest::keyClick(picker->ListTable, Qt::Key_Return);
        QVERIFY(settled(*picker));
        QCOMPARE(grid->windowTitle(), QString("select * from [orders]"));
        QVERIFY(!picker->isVisible());

        // A double-click opens the name clicked: a click, then the second press.
        picker = shownPicker(0);
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        // Row 0 is current while item 1 is clicked, so the title shows whether the clicked name
        // was opened. The rectangle is in viewport coordinates, which is why the mouse events go
        // to the viewport and not to the list.
        const QPoint at = picker->ListTable->visualItemRect(picker->ListTable->item(1)).center();
        QTest::mouseClick(picker->ListTable->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(picker->ListTable->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(settled(*picker));
        QCOMPARE(grid->windowTitle(), QString("select * from [order_lines]"));
        QVERIFY(!picker->isVisible());

        // Enter on a focused button presses that button.
        for (const bool open : {false, true}) {
            picker = shownPicker(0);  // customers
            QPushButton* button = open ? picker->cmdOpen : picker->cmdCancel;
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            QVERIFY(settled(*picker));
            QVERIFY(!picker->isVisible());
            // Cancel runs first and must leave order_lines from the double-click in place; then
            // Open replaces it with customers. In the other order Cancel would find customers
            // already there.
            QCOMPARE(grid->windowTitle(),
                     QString(open ? "select * from [customers]" : "select * from [order_lines]"));
        }
    }

    void theTableCommandReplacesThatWindowsTable()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        {
            // The inner block destroys this first picker, so the later search among the main
            // window's children can find only the one that the menu command makes.
            FrmTable picker(s.services, &main, &main);
            picker.ConnectionString = fqtest::demoConnectionString();
            picker.FormGrid = grid;
            picker.Form_Load();
        QVERIFY(settled(picker));
            picker.ListTable->setCurrentRow(0);
            picker.cmdOpen_Click();
        QVERIFY(settled(picker));
        }
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("6 records"));

        grid->MnuTable->trigger();
        FrmTable* picker = nullptr;
        QTRY_VERIFY((picker = main.findChild<FrmTable*>()) && picker->isVisible());
        // A picker that is not modal lets trigger() return, so the case can go on and work it from
        // here.
        QVERIFY(!picker->isModal());
        QCOMPARE(picker->FormGrid.data(), grid);
        QCOMPARE(picker->ConnectionString, fqtest::demoConnectionString());
        // Relies on the picker being shown with its list already filled; in a shorter list row 3
        // would choose nothing.
        picker->ListTable->setCurrentRow(3);  // products
        picker->cmdOpen->click();
        QTRY_COMPARE(grid->windowTitle(), QString("select * from [products]"));
        // The table is replaced in the same window, so the number of grid windows stays at one.
        QCOMPARE(main.gridWindows().size(), 1);
        QTRY_COMPARE(grid->Adodc1->Caption(), QString("5 records"));
        QTRY_VERIFY(!main.findChild<FrmTable*>());  // deleted on close
    }
};

// Supplies main() with a QApplication. The class with Q_OBJECT is declared in this source file, so
// its moc output has to be included below it.
QTEST_MAIN(FrmTableTest)
#include "FrmTable_test.moc"
