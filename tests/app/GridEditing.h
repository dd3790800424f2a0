#pragma once

// Editing rows in a grid window, checked the same way on every database:
// each case is one function here, called from each database's test file
// with the database's own SQL.

#include "app/GridFixture.h"

#include "app/controls/GridEdits.h"
#include "data/connection/Connection.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace fqtest {

// A database to edit on, and what it says in its own words.
struct EditDatabase {
    QString connectionString;
    // The key field's declaration: a whole number the database gives a new
    // row when none is typed.
    QString idColumn;
    // Words of the database's message for a second row with the same name.
    QString uniqueViolation;
    // Statements making a table the picker lists but whose rows cannot be
    // edited, called grid_edit_fixed; empty where there is none.
    QStringList readOnlyTable;
};

inline void runSql(const QString& connectionString, const QStringList& statements)
{
    const std::shared_ptr<fq::Connection> connection = fq::Connection::open(connectionString);
    for (const QString& statement : statements)
        connection->execute(statement);
    connection->close();
}

// The rows of a query as "a|b|NULL" lines, read on a connection of its own.
inline QStringList rowsOf(const QString& connectionString, const QString& query)
{
    const std::shared_ptr<fq::Connection> connection = fq::Connection::open(connectionString);
    fq::Recordset rs = connection->openRecordset(query);
    QStringList rows;
    rs.waitForFetch();
    for (qint64 row = 0; row < rs.recordCount(); ++row) {
        QStringList values;
        for (int col = 0; col < rs.fieldCount(); ++col) {
            const fq::Value value = rs.valueAt(row, col);
            values << (value.isNull() ? QString("NULL") : value.toString());
        }
        rows << values.join('|');
    }
    rs.close();
    connection->close();
    return rows;
}

inline const char* const PeopleRows = "select id, name, note, amount from grid_edit_people order by id";

// grid_edit_people made anew: four people, each name once.
inline void makePeople(const EditDatabase& db)
{
    runSql(db.connectionString,
           {"drop table if exists grid_edit_people",
            "create table grid_edit_people (" + db.idColumn
                + ", name varchar(50) not null unique, note varchar(50), amount integer default 7)",
            "insert into grid_edit_people (id, name, note, amount) values (1, 'Smith', 'first', 10)",
            "insert into grid_edit_people (id, name, note, amount) values (2, 'Jones', 'second', 20)",
            "insert into grid_edit_people (id, name, note, amount) values (3, 'Brown', null, 30)",
            "insert into grid_edit_people (id, name, note, amount) values (4, 'Green', 'fourth', 40)"});
}

// A main window and a grid window on a table, opened through the picker,
// its rows fetched and what can be edited known.
struct EditGrid {
    QTemporaryDir dir;
    ConfigFolderAt config{dir.filePath("config")};
    ScriptedServices s;
    fq::MDIForm1 main{s.services};
    fq::FrmGrid* grid = nullptr;

    EditGrid(const QString& connectionString, const QString& table)
    {
        fq::setProgramFolderForTesting(dir.path());
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        grid = openGrid(main, s.services, connectionString, table);
        if (!QTest::qWaitFor([&] { return grid->Adodc1->fetchEnded() && !edits()->checking(); }, 20000))
            qWarning("the grid did not settle");
    }
    ~EditGrid() { fq::setProgramFolderForTesting({}); }

    fq::GridEdits* edits() const { return grid->Adodc1->edits(); }
    fq::DataGrid* view() const { return grid->DataGrid1; }
    QString status() const { return main.statusBar()->currentMessage(); }
    QString cell(int row, int col) const { return view()->model()->index(row, col).data().toString(); }
    int pending(int row, int col) const
    {
        return view()->model()->index(row, col).data(fq::RecordsetModel::PendingRole).toInt();
    }
    QString rowSign(int row) const { return view()->model()->headerData(row, Qt::Vertical).toString(); }
    int rows() const { return view()->model()->rowCount(); }

    void selectCell(int row, int col) const { view()->setCurrentIndex(view()->model()->index(row, col)); }
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(view()->indexWidget(view()->currentIndex())); }
    // Types text over the cell, as the user does: the first key starts the edit.
    void type(int row, int col, const QString& text, Qt::Key end = Qt::Key_Return) const
    {
        selectCell(row, col);
        QTest::keyClicks(view(), text.left(1));
        QLineEdit* line = editor();
        QVERIFY2(line, "no editor opened");
        QTest::keyClicks(line, text.mid(1));
        QTest::keyClick(line, end);
        settle();
    }
    // The delegate commits a text after the key that ends its edit, from the event loop.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(view(), Qt::Key(key), modifiers);
    }
    // Saves, and waits for the save's end; the message boxes it shows are the prompter's.
    void save() const
    {
        grid->MnuSaveChanges->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !grid->saving(); }, 30000));
    }
    QMdiSubWindow* frame() const { return qobject_cast<QMdiSubWindow*>(grid->parentWidget()); }
};

// Change a cell, set one NULL, add a row (its defaults shown, then stored),
// delete one after the question that counts it; all of it saved in one go,
// the grid then showing what is stored, where it was.
inline void changeAddDeleteNullAndSave(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    QCOMPARE(w.grid->Adodc1->Caption(), QString("4 records"));

    w.type(0, 1, "Smythe");
    QCOMPARE(w.cell(0, 1), QString("Smythe"));
    QCOMPARE(w.pending(0, 1), int(fq::RecordsetModel::ChangedCell));
    QCOMPARE(w.pending(0, 2), int(fq::RecordsetModel::NotPending));
    QCOMPARE(w.rowSign(0), QString("*"));
    QVERIFY(w.grid->MnuSaveChanges->isEnabled());

    w.selectCell(1, 2);
    w.key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.cell(1, 2), QString("NULL"));
    QCOMPARE(w.pending(1, 2), int(fq::RecordsetModel::ChangedCell));

    w.key(Qt::Key_Insert);
    QCOMPARE(w.rows(), 5);
    QCOMPARE(w.view()->currentIndex().row(), 4);
    QCOMPARE(w.pending(4, 0), int(fq::RecordsetModel::AddedRow));
    QCOMPARE(w.rowSign(4), QString("+"));
    // The new row shows the defaults it will get: none for the name, 7 for the amount.
    QCOMPARE(w.cell(4, 1), QString("NULL"));
    QVERIFY2(w.cell(4, 3).contains("7"), qPrintable(w.cell(4, 3)));
    w.type(4, 1, "Newman");
    QCOMPARE(w.cell(4, 1), QString("Newman"));

    w.selectCell(2, 1);
    w.s.prompter.answerMessage(fq::MessageAnswer::Yes);
    w.key(Qt::Key_Delete);
    QCOMPARE(w.s.prompter.asked().back().text, QString("Delete 1 row?"));
    QCOMPARE(w.s.prompter.asked().back().buttons, fq::MessageButtons::YesNo);
    QCOMPARE(w.pending(2, 1), int(fq::RecordsetModel::DeletedRow));
    QCOMPARE(w.rowSign(2), QString(QChar(0x2212)));

    // Nothing is written until the save.
    QCOMPARE(rowsOf(db.connectionString, PeopleRows),
             QStringList({"1|Smith|first|10", "2|Jones|second|20", "3|Brown|NULL|30", "4|Green|fourth|40"}));
    w.save();
    QVERIFY2(w.s.prompter.messages().size() == 1, qPrintable(w.s.prompter.messages().join("; ")));
    QVERIFY(!w.grid->changesPending());
    const QStringList stored = rowsOf(db.connectionString, PeopleRows);
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.mid(0, 3), QStringList({"1|Smythe|first|10", "2|Jones|NULL|20", "4|Green|fourth|40"}));
    // The database gave the new row its key and the amount's default.
    QVERIFY2(QRegularExpression("^\\d+\\|Newman\\|NULL\\|7$").match(stored[3]).hasMatch(), qPrintable(stored[3]));
    QCOMPARE(w.status(), QString("Saved: 2 rows changed, 1 row added, 1 row deleted."));

    // What is stored, read back, without fetching again, the marks gone.
    QCOMPARE(w.grid->Adodc1->Caption(), QString("4 records"));
    QCOMPARE(w.rows(), 4);
    QCOMPARE(w.cell(0, 1), QString("Smythe"));
    QCOMPARE(w.cell(1, 2), QString("NULL"));
    QCOMPARE(w.cell(2, 1), QString("Green"));
    QCOMPARE(w.cell(3, 1), QString("Newman"));
    QCOMPARE(w.cell(3, 0), stored[3].section('|', 0, 0));
    QCOMPARE(w.cell(3, 3), QString("7"));
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(w.pending(row, 1), int(fq::RecordsetModel::NotPending));
        QCOMPARE(w.rowSign(row), QString());
    }
    QVERIFY(!w.grid->MnuSaveChanges->isEnabled());
}

// Esc drops an edit; a text that is no value of the field's type is refused
// at its cell, the editor staying open with it, and nothing changes.
inline void escDropsAndAnUnreadableValueIsRefused(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));

    w.type(0, 1, "Dropped", Qt::Key_Escape);
    QCOMPARE(w.cell(0, 1), QString("Smith"));
    QVERIFY(!w.grid->changesPending());

    w.type(0, 3, "12x");
    QLineEdit* line = w.editor();
    QVERIFY2(line, "the editor closed on a value that does not read");
    QCOMPARE(line->text(), QString("12x"));
    QVERIFY2(w.status().contains("12x"), qPrintable(w.status()));
    QVERIFY(!w.grid->changesPending());
    QTest::keyClick(line, Qt::Key_Escape);
    w.settle();
    QCOMPARE(w.cell(0, 3), QString("10"));

    // F2 edits the cell as it is; a whole number is taken.
    w.selectCell(0, 3);
    w.key(Qt::Key_F2);
    QVERIFY(w.editor());
    QCOMPARE(w.editor()->text(), QString("10"));
    w.editor()->selectAll();
    QTest::keyClicks(w.editor(), "11");
    QTest::keyClick(w.editor(), Qt::Key_Return);
    w.settle();
    QCOMPARE(w.cell(0, 3), QString("11"));
    QVERIFY(w.grid->changesPending());
    QVERIFY(w.s.prompter.asked().empty());
}

// Discard Changes: every edit goes, the rows show what they did, nothing is written.
inline void discardDropsEveryEdit(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    w.type(0, 1, "Smythe");
    w.key(Qt::Key_Insert);
    w.selectCell(1, 0);
    w.s.prompter.answerMessage(fq::MessageAnswer::Yes);
    w.key(Qt::Key_Delete);
    QCOMPARE(w.rows(), 5);
    QVERIFY(w.grid->MnuDiscardChanges->isEnabled());
    w.grid->MnuDiscardChanges->trigger();
    QCOMPARE(w.rows(), 4);
    QCOMPARE(w.cell(0, 1), QString("Smith"));
    QCOMPARE(w.pending(1, 0), int(fq::RecordsetModel::NotPending));
    QVERIFY(!w.grid->changesPending());
    QCOMPARE(rowsOf(db.connectionString, PeopleRows),
             QStringList({"1|Smith|first|10", "2|Jones|second|20", "3|Brown|NULL|30", "4|Green|fourth|40"}));
}

// A row someone else changed since it was read is reported, not
// overwritten; the edits stay for another try.
inline void aRowChangedByAnotherConnectionIsReported(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    w.type(0, 1, "Smythe");
    runSql(db.connectionString, {"update grid_edit_people set note = 'theirs' where id = 1"});
    w.save();
    QCOMPARE(w.s.prompter.messages().size(), 1);
    QVERIFY2(w.s.prompter.messages()[0].contains("1 row was changed by someone else since it was read"),
             qPrintable(w.s.prompter.messages()[0]));
    QVERIFY(w.grid->changesPending());
    QCOMPARE(w.cell(0, 1), QString("Smythe"));
    QCOMPARE(w.rowSign(0), QString("!"));
    QCOMPARE(rowsOf(db.connectionString, PeopleRows).first(), QString("1|Smith|theirs|10"));
}

// A save the database refuses (a second Smith) writes nothing, names the
// row and gives the database's words, and keeps every edit.
inline void aRefusedSaveWritesNothingAndKeepsTheEdits(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    w.type(3, 3, "41");
    w.type(1, 1, "Smith");
    w.save();
    QCOMPARE(w.s.prompter.messages().size(), 1);
    const QString message = w.s.prompter.messages()[0];
    QVERIFY2(message.contains(db.uniqueViolation, Qt::CaseInsensitive), qPrintable(message));
    // The row by its key.
    QVERIFY2(message.contains("id = 2"), qPrintable(message));
    QCOMPARE(w.s.prompter.asked()[0].detail, QString("Nothing was saved; the changes are still pending."));
    QCOMPARE(w.s.prompter.asked()[0].icon, fq::MessageIcon::Exclamation);
    QVERIFY(w.grid->changesPending());
    QCOMPARE(w.cell(1, 1), QString("Smith"));
    QCOMPARE(w.cell(3, 3), QString("41"));
    QCOMPARE(rowsOf(db.connectionString, PeopleRows),
             QStringList({"1|Smith|first|10", "2|Jones|second|20", "3|Brown|NULL|30", "4|Green|fourth|40"}));
}

// Closing the window, and a sort, with edits pending ask Save, Discard or
// Cancel; Cancel keeps everything as it was.
inline void closingAndSortingAskFirst(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    w.type(0, 1, "Smythe");

    // A heading's click: Cancel leaves the order and the edit.
    w.s.prompter.answerMessage(fq::MessageAnswer::Cancel);
    w.grid->DataGrid1_HeadClick(1);
    QCOMPARE(w.s.prompter.asked().back().buttons, fq::MessageButtons::SaveDiscardCancel);
    QCOMPARE(w.s.prompter.asked().back().text, QString("Save the changes before sorting?"));
    QTRY_VERIFY(!w.grid->Adodc1->sorting());
    QCOMPARE(w.grid->Adodc1->Recordset().sortCriterion(), QString());
    QCOMPARE(w.cell(0, 1), QString("Smythe"));
    // Save: saved, then sorted.
    w.s.prompter.answerMessage(fq::MessageAnswer::Save);
    w.grid->DataGrid1_HeadClick(1);
    QTRY_VERIFY(!w.grid->saving() && !w.grid->Adodc1->sorting());
    QCOMPARE(w.grid->Adodc1->Recordset().sortCriterion(), QString("name ASC"));
    QCOMPARE(w.cell(0, 1), QString("Brown"));
    QCOMPARE(rowsOf(db.connectionString, PeopleRows).first(), QString("1|Smythe|first|10"));

    // Closing: Cancel keeps the window and its edit; Discard closes it, writing nothing.
    w.type(0, 3, "31");
    w.s.prompter.answerMessage(fq::MessageAnswer::Cancel);
    const QPointer<QMdiSubWindow> frame = w.frame();
    QVERIFY(!frame->close());
    QCOMPARE(w.s.prompter.asked().back().text, QString("Save the changes before closing the window?"));
    QVERIFY(frame->isVisible());
    QVERIFY(w.grid->changesPending());
    w.s.prompter.answerMessage(fq::MessageAnswer::Discard);
    QVERIFY(frame->close());
    QTRY_VERIFY(!frame);
    QCOMPARE(rowsOf(db.connectionString, PeopleRows).at(2), QString("3|Brown|NULL|30"));
    QVERIFY(w.s.prompter.allAnswersUsed());
}

// Closing with Save: the window closes once the edits are stored.
inline void closingWithSaveSavesThenCloses(const EditDatabase& db)
{
    makePeople(db);
    EditGrid w(db.connectionString, "grid_edit_people");
    QVERIFY2(w.edits()->editable(), qPrintable(w.edits()->whyReadOnly()));
    w.type(1, 1, "Jonas");
    const QPointer<QMdiSubWindow> frame = w.frame();
    w.s.prompter.answerMessage(fq::MessageAnswer::Save);
    frame->close();
    QTRY_VERIFY(!frame);
    QCOMPARE(rowsOf(db.connectionString, PeopleRows).at(1), QString("2|Jonas|second|20"));
}

// Rows that cannot be edited stay as they are: each way of trying says why
// in the status bar, and asks nothing.
inline void rowsThatCannotBeEditedSayWhy(EditGrid& w, const QString& because)
{
    QVERIFY(!w.edits()->editable());
    const QString why = w.edits()->whyReadOnly();
    QVERIFY2(why.contains(because), qPrintable(why));
    QVERIFY(!w.edits()->checking());
    const QString before = w.cell(0, 0);
    const auto tried = [&](const char* how, const std::function<void()>& attempt) {
        w.main.statusBar()->clearMessage();
        attempt();
        QVERIFY2(w.status() == why, qPrintable(QString(how) + ": " + w.status()));
        QVERIFY2(!w.editor(), how);
    };
    w.selectCell(0, 0);
    tried("F2", [&] { w.key(Qt::Key_F2); });
    tried("typing", [&] { QTest::keyClicks(w.view(), "x"); });
    tried("a double-click", [&] {
        const QRect cell = w.view()->visualRect(w.view()->model()->index(0, 0));
        // As the system sends it: a press, its release, and the second press as the double-click.
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.view()->viewport(), Qt::LeftButton, {}, cell.center());
    });
    tried("Insert", [&] { w.key(Qt::Key_Insert); });
    tried("Delete", [&] { w.key(Qt::Key_Delete); });
    tried("Set to NULL", [&] { w.key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier); });
    QCOMPARE(w.cell(0, 0), before);
    QCOMPARE(w.rows(), w.grid->Adodc1->Recordset().recordCount());
    QVERIFY(!w.grid->changesPending());
    QVERIFY(w.s.prompter.asked().empty());
}

inline void aTableWithoutAKeyStaysReadOnly(const EditDatabase& db)
{
    runSql(db.connectionString, QStringList{"drop table if exists grid_edit_fixed"} + db.readOnlyTable);
    EditGrid w(db.connectionString, "grid_edit_fixed");
    rowsThatCannotBeEditedSayWhy(w, "no primary key");
}

} // namespace fqtest
