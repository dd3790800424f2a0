// Editing rows in a grid window on SQLite, natively and through ODBC: the cases every database runs,
// and SQLite's own (the rowid, a record source of a join).

#include "app/GridEditing.h"
#include "app/forms/FrmSQL.h"
#include "data/rows/RowFormat.h"

#include <QtTest>

using namespace fq;
using namespace fqtest;

namespace {

// A database file reached natively, or through the SQLite ODBC driver.
struct SqliteDatabase {
    QTemporaryDir dir;
    EditDatabase db;
    explicit SqliteDatabase(bool odbc = false)
        : db{(odbc ? "Driver=SQLite3;Database=" : "Provider=SQLite;Data Source=") + dir.filePath("edit.db"),
             "id integer primary key",
             "UNIQUE constraint failed",
             {}}
    {
        makeDatabase(dir.filePath("edit.db"), "create table grid_edit_first (n integer)");
    }
};

// Each case on both paths to the file.
void bothPaths()
{
    QTest::addColumn<bool>("odbc");
    QTest::newRow("native") << false;
    QTest::newRow("ODBC") << true;
}

} // namespace

class FrmGridEditTest : public QObject {
    Q_OBJECT
private slots:
    void changeAddDeleteNullAndSave_data() { bothPaths(); }
    void changeAddDeleteNullAndSave()
    {
        QFETCH(bool, odbc);
        fqtest::changeAddDeleteNullAndSave(SqliteDatabase(odbc).db);
    }
    void escDropsAndAnUnreadableValueIsRefused_data() { bothPaths(); }
    void escDropsAndAnUnreadableValueIsRefused()
    {
        QFETCH(bool, odbc);
        fqtest::escDropsAndAnUnreadableValueIsRefused(SqliteDatabase(odbc).db);
    }
    void discardDropsEveryEdit_data() { bothPaths(); }
    void discardDropsEveryEdit()
    {
        QFETCH(bool, odbc);
        fqtest::discardDropsEveryEdit(SqliteDatabase(odbc).db);
    }
    void aRowChangedByAnotherConnectionIsReported_data() { bothPaths(); }
    void aRowChangedByAnotherConnectionIsReported()
    {
        QFETCH(bool, odbc);
        fqtest::aRowChangedByAnotherConnectionIsReported(SqliteDatabase(odbc).db);
    }
    void aRefusedSaveWritesNothingAndKeepsTheEdits_data() { bothPaths(); }
    void aRefusedSaveWritesNothingAndKeepsTheEdits()
    {
        QFETCH(bool, odbc);
        fqtest::aRefusedSaveWritesNothingAndKeepsTheEdits(SqliteDatabase(odbc).db);
    }
    void closingAndSortingAskFirst_data() { bothPaths(); }
    void closingAndSortingAskFirst()
    {
        QFETCH(bool, odbc);
        fqtest::closingAndSortingAskFirst(SqliteDatabase(odbc).db);
    }
    void closingWithSaveSavesThenCloses_data() { bothPaths(); }
    void closingWithSaveSavesThenCloses()
    {
        QFETCH(bool, odbc);
        fqtest::closingWithSaveSavesThenCloses(SqliteDatabase(odbc).db);
    }

    // Set to NULL takes every chosen cell, told once; a deleted row's cells stay.
    void setToNullTakesEveryChosenCell()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.selectCell(3, 0);
        w.s.prompter.answerMessage(MessageAnswer::Yes);
        w.key(Qt::Key_Delete);
        QSignalSpy told(w.edits(), &GridEdits::changed);
        w.view()->selectionModel()->select(QItemSelection(w.view()->model()->index(1, 2),
                                                          w.view()->model()->index(3, 3)),
                                           QItemSelectionModel::ClearAndSelect);
        w.key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(told.count(), 1);
        QCOMPARE(w.edits()->summary(), QString("2 rows changed, 1 row deleted"));
        for (const auto& [row, col] : {std::pair(1, 2), {1, 3}, {2, 3}})
            QCOMPARE(w.cell(row, col), QString("NULL"));
        QCOMPARE(w.cell(3, 3), QString("40"));
        QCOMPARE(w.status(), QString("1 row marked to be deleted was left as it is."));
    }

    // Leaving a cell with a text that does not read keeps the cell's value
    // and says so; the next edit taken clears the word.
    void leavingACellWithAnUnreadableTextKeepsItsValue()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.selectCell(0, 3);
        QTest::keyClicks(w.view(), "a");
        QVERIFY(w.editor());
        QTest::keyClicks(w.editor(), "bc");
        w.selectCell(1, 3);
        w.settle();
        QVERIFY(!w.editor());
        QCOMPARE(w.cell(0, 3), QString("10"));
        QVERIFY(!w.grid->changesPending());
        QVERIFY2(w.status().contains("abc") && w.status().endsWith("The cell keeps its value."),
                 qPrintable(w.status()));
        w.type(1, 3, "21");
        QCOMPARE(w.status(), QString());
        QCOMPARE(w.cell(1, 3), QString("21"));
    }

    // A save puts the rows read back in their places: the filter, the sort,
    // the rows in sight and the current cell stay, a deleted row above them
    // taken out, and nothing is fetched again.
    void aSaveKeepsTheViewTheSortAndTheFilter()
    {
        SqliteDatabase database;
        runSql(database.db.connectionString,
               {"create table many (id integer primary key, grp integer, name text)",
                "with recursive c(x) as (select 1 union all select x + 1 from c where x < 400)"
                " insert into many select x, x % 2, 'n' || printf('%03d', x) from c"});
        EditGrid w(database.db.connectionString, "many");
        Adodc* adodc = w.grid->Adodc1;
        w.grid->filterByValue(1, 1); // id 2: grp 0
        QTRY_VERIFY(!adodc->filtering());
        w.grid->sortByColumn(2, false);
        QTRY_VERIFY(!adodc->sorting());
        QCOMPARE(adodc->Caption(), QString("200 of 400 records"));
        QCOMPARE(w.cell(0, 2), QString("n400"));
        w.view()->rowScrollBar()->setValue(50);
        QCOMPARE(w.view()->topRow(), 50);
        w.s.prompter.answerMessage(MessageAnswer::Yes);
        w.selectCell(10, 0); // n380, above the rows in sight
        w.key(Qt::Key_Delete);
        w.view()->rowScrollBar()->setValue(50);
        w.type(53, 2, "n300 changed"); // was n294
        QCOMPARE(w.view()->currentIndex().row(), 53);
        const int connections = connectionsOpenedForTesting();
        w.save();
        QCOMPARE(w.s.prompter.messages(), QStringList({"Delete 1 row?"}));
        QCOMPARE(connectionsOpenedForTesting(), connections);
        QCOMPARE(adodc->Recordset().sortCriterion(), QString("name DESC"));
        QVERIFY(adodc->filtered());
        QCOMPARE(adodc->Caption(), QString("199 of 399 records"));
        QCOMPARE(w.view()->topRow(), 49);
        QCOMPARE(w.view()->currentIndex().row(), 52);
        QCOMPARE(w.view()->currentIndex().column(), 2);
        QCOMPARE(w.cell(52, 2), QString("n300 changed"));
        QCOMPARE(w.cell(10, 2), QString("n378"));
        QCOMPARE(rowsOf(database.db.connectionString, "select name from many where id in (294, 380) order by id"),
                 QStringList({"n300 changed"}));
        // What the export and the generators walk: the rows as stored, the deleted one gone.
        Recordset clone = adodc->Recordset().clone();
        clone.moveFirst();
        QStringList walked;
        clone.forEachRecord([&](const std::vector<CellView>& cells) {
            walked << QString::fromUtf8(cells[2].bytes.data(), qsizetype(cells[2].bytes.size()));
        });
        QCOMPARE(walked.size(), 199);
        QVERIFY(!walked.contains("n380"));
        QVERIFY(walked.contains("n300 changed"));
    }

    // F2 starts from the value whole: a blob as its hexadecimal digits, a
    // memo with its line break, each kept as it was but for what was typed.
    void anEditStartsFromTheWholeValue()
    {
        SqliteDatabase database;
        runSql(database.db.connectionString,
               {"create table things (id integer primary key, data blob, memo text)",
                "insert into things values (1, x'0a1b', 'one' || char(10) || 'two')"});
        EditGrid w(database.db.connectionString, "things");
        for (const int col : {1, 2}) {
            w.selectCell(0, col);
            w.key(Qt::Key_F2);
            QVERIFY(w.editor());
            QTest::keyClick(w.editor(), Qt::Key_End);
            QTest::keyClicks(w.editor(), col == 1 ? "ff" : "!");
            QTest::keyClick(w.editor(), Qt::Key_Return);
            w.settle();
        }
        w.save();
        QVERIFY2(w.s.prompter.messages().isEmpty(), qPrintable(w.s.prompter.messages().join("; ")));
        QCOMPARE(rowsOf(database.db.connectionString, "select hex(data), replace(memo, char(10), '/') from things"),
                 QStringList({"0A1BFF|one/two!"}));
    }

    // A number is read in the regional form too, as Find reads it.
    void aNumberIsReadInTheRegionalForm()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        SqliteDatabase database;
        runSql(database.db.connectionString,
               {"create table measures (id integer primary key, ratio real)", "insert into measures values (1, 1.5)",
                "insert into measures values (2, 2.5)"});
        EditGrid w(database.db.connectionString, "measures");
        w.type(0, 1, "1.234,5");
        w.type(1, 1, "0.25");
        w.save();
        QVERIFY2(w.s.prompter.messages().isEmpty(), qPrintable(w.s.prompter.messages().join("; ")));
        QCOMPARE(rowsOf(database.db.connectionString, "select ratio from measures order by id"),
                 QStringList({"1234.5", "0.25"}));
    }

    // A statement of the Single Statement window that gives the grid new
    // rows asks first; Cancel runs nothing, Save runs it once saved.
    void aStatementForTheGridAsksFirst()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.type(0, 1, "Smythe");
        auto* single = new FrmSQL(w.s.services, w.grid);
        QStringList reported;
        const auto report = [&](const QString& text) { reported << text; };
        w.s.prompter.answerMessage(MessageAnswer::Cancel);
        single->RunStatement("select * from grid_edit_first", report);
        QCOMPARE(w.s.prompter.asked().back().text, QString("Save the changes before running the statement?"));
        QVERIFY(!w.grid->Adodc1->refreshing());
        QVERIFY(w.grid->Adodc1->RecordSource().contains("grid_edit_people"));
        QVERIFY(w.grid->changesPending());
        w.s.prompter.answerMessage(MessageAnswer::Save);
        single->RunStatement("select * from grid_edit_first", report);
        QTRY_COMPARE(w.grid->Adodc1->RecordSource(), QString("select * from grid_edit_first"));
        QTRY_VERIFY(!w.grid->Adodc1->refreshing());
        QVERIFY(reported.isEmpty());
        QCOMPARE(rowsOf(database.db.connectionString, PeopleRows).first(), QString("1|Smythe|first|10"));
        single->close();
    }

    // A join is no one table's rows.
    void aJoinStaysReadOnly()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.grid->Adodc1->setRecordSource("select a.name, b.name from grid_edit_people a join grid_edit_people b"
                                        " on b.id = a.id + 1");
        w.grid->Adodc1->Refresh();
        QTRY_VERIFY(!w.grid->Adodc1->refreshing() && w.grid->Adodc1->fetchEnded() && !w.edits()->checking());
        QCOMPARE(w.grid->Adodc1->Caption(), QString("3 records"));
        rowsThatCannotBeEditedSayWhy(w, "one whole table");
    }

    // SQLite finds a row of a table without a key by its rowid.
    void aTableWithoutAKeyIsEditedThroughItsRowid()
    {
        SqliteDatabase database;
        runSql(database.db.connectionString,
               {"create table loose (a integer, b text)", "insert into loose values (1, 'one')",
                "insert into loose values (2, 'two')"});
        EditGrid w(database.db.connectionString, "loose");
        QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
        w.type(1, 1, "deux");
        w.save();
        QVERIFY2(w.s.prompter.messages().isEmpty(), qPrintable(w.s.prompter.messages().join("; ")));
        QCOMPARE(rowsOf(database.db.connectionString, "select a, b from loose order by rowid"),
                 QStringList({"1|one", "2|deux"}));
    }

    // Exit asks about a window's edits after the exit itself; Cancel keeps
    // the program and the edits.
    void exitWithEditsPendingAsks()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.type(0, 1, "Smythe");
        w.s.prompter.answerMessage(MessageAnswer::Yes);
        w.s.prompter.answerMessage(MessageAnswer::Cancel);
        QVERIFY(!w.main.close());
        QCOMPARE(w.s.prompter.asked().size(), 2u);
        QCOMPARE(w.s.prompter.asked()[0].text, QString("Are you sure to exit program?"));
        QCOMPARE(w.s.prompter.asked()[1].text, QString("Save the changes before exiting?"));
        QCOMPARE(w.s.prompter.asked()[1].detail, QString("Not saved: 1 row changed."));
        QVERIFY(w.main.isVisible());
        QVERIFY(w.grid->changesPending());
        // Save: the program ends once the edit is stored.
        QSignalSpy ended(&w.main, &MDIForm1::programEnded);
        w.s.prompter.answerMessage(MessageAnswer::Yes);
        w.s.prompter.answerMessage(MessageAnswer::Save);
        w.main.close();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(rowsOf(database.db.connectionString, PeopleRows).first(), QString("1|Smythe|first|10"));
    }

    // A new table for the window: asked first; Cancel keeps the rows and the picker.
    void aNewRecordSourceAsksFirst()
    {
        SqliteDatabase database;
        makePeople(database.db);
        EditGrid w(database.db.connectionString, "grid_edit_people");
        w.type(0, 1, "Smythe");
        FrmTable picker(w.s.services, &w.main, &w.main);
        picker.ConnectionString = database.db.connectionString;
        picker.FormGrid = w.grid;
        picker.Form_Load();
        QTRY_VERIFY(!picker.busy());
        picker.ListTable->setCurrentItem(picker.ListTable->findItems("grid_edit_first", Qt::MatchExactly).first());
        w.s.prompter.answerMessage(MessageAnswer::Cancel);
        picker.cmdOpen_Click();
        QCOMPARE(w.s.prompter.asked().back().text, QString("Save the changes before opening another table?"));
        QVERIFY(!picker.busy());
        QVERIFY(w.grid->Adodc1->RecordSource().contains("grid_edit_people"));
        QVERIFY(w.grid->changesPending());
        w.s.prompter.answerMessage(MessageAnswer::Discard);
        picker.cmdOpen_Click();
        QTRY_VERIFY(w.grid->Adodc1->RecordSource().contains("grid_edit_first"));
        QTRY_VERIFY(!picker.busy());
        QVERIFY(!w.grid->changesPending());
        QCOMPARE(rowsOf(database.db.connectionString, PeopleRows).first(), QString("1|Smith|first|10"));
    }
};

QTEST_MAIN(FrmGridEditTest)
#include "FrmGridEdit_test.moc"
