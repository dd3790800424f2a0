// Working in a grid window: choosing cells, copying them, its popup menu,
// filtering by a value, and columns moved for the view.

#include "app/GridFixture.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "codegen/Generators.h"
#include "common/Clock.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QtTest>

using namespace fq;

namespace {

// Values a copy must keep whole: a tab, a line break, a quote, a null, a real.
const char* const ValuesSql = "create table people (id integer, name varchar(50), note text, amount double);"
                              "insert into people values (1, 'Smith', 'tab' || char(9) || 'in', 2.5);"
                              "insert into people values (2, 'Jones', 'two' || char(10) || 'lines', null);"
                              "insert into people values (3, 'Smith', 'say \"hi\"', 10);"
                              "insert into people values (4, 'Brown', null, 10);";

// An item by its caption as drawn: an access key's "&" shows only as the underline.
QAction* popupItem(FrmGrid* grid, const QString& text)
{
    for (QAction* action : grid->gridPopup()->actions()) {
        // Each ampersand is taken out, so "&Copy" is found as "Copy". A caption that shows a real
        // ampersand, written "&&", could not be found this way.
        if (QString(action->text()).remove('&') == text)
            return action;
    }
    qWarning("no popup item %s", qPrintable(text));
    return nullptr;
}

// Gives viewport coordinates, which the mouse events and gridPopupAt() both work in. Row and
// column are the model's, so a column moved in the view is still found by its own index.
QPoint cellCentre(DataGrid* grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

// The clipboard's text once the copy running has put it there.
QString copied(FrmGrid* grid)
{
    // The wait turns the event loop, which the copy needs to end. QVERIFY cannot stand in a
    // function that returns a value, so a time-out is only warned of here and it is left to the
    // caller's comparison to fail.
    if (!QTest::qWaitFor([&] { return !grid->copying(); }, 10000))
        qWarning("the copy did not end");
    return QGuiApplication::clipboard()->text();
}

// Reads the first column in the order shown, so one list checks both which rows a filter left and
// how they are sorted.
QStringList ids(FrmGrid* grid)
{
    QStringList seen;
    QAbstractItemModel* model = grid->DataGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        seen << model->index(row, 0).data().toString();
    return seen;
}

} // namespace

class FrmGridWorkTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. Without it a copy that put nothing on the clipboard could pass on
    // text an earlier test left there.
    void init() { QGuiApplication::clipboard()->clear(); }

    void cellsAreChosenByMouseAndKeys()
    {
        fqtest::PeopleGrid w(ValuesSql);
        DataGrid* grid = w.grid->DataGrid1;
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        QWidget* cells = grid->viewport();

        // A click, then Shift+click: the range between.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(grid, 0, 1));
        QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, cellCentre(grid, 2, 2));
        CellSelection chosen = grid->selectedCells();
        QCOMPARE(chosen.rowCount(), 3);
        // Rows 0 to 2 by columns 1 and 2: 3 x 2 = 6 cells.
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 6);
        // Ctrl+click adds a cell apart.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 3, 0));
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 7);
        QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(3, 0)));
        // A row counts once however many of its cells are chosen: rows 0 to 2 with two cells each
        // and row 3 with one make 7 cells but 4 rows.
        QCOMPARE(grid->selectedCells().rowCount(), 4);

        // Shift+arrows extend from the current cell.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(grid, 1, 1));
        // The plain click has dropped the seven cells. From row 1, column 1 the keys stretch the
        // range to row 2, column 2: 2 x 2 = 4.
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 4);

        // Ctrl+Space: the current column, every row; Shift+Space: the rows.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(grid, 1, 2));
        QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
        chosen = grid->selectedCells();
        QCOMPARE(chosen.rowCount(), 4);
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 4);
        QVERIFY(grid->selectionModel()->isColumnSelected(2));
        // The click brings the choice back to one cell, so that Shift+Space starts from it and not
        // from the whole column. Four cells are expected again, this time one row of four columns.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(grid, 1, 2));
        QTest::keyClick(grid, Qt::Key_Space, Qt::ShiftModifier);
        QVERIFY(grid->selectionModel()->isRowSelected(1));
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 4);

        // A row's heading chooses the row; a column's heading sorts, as before.
        QHeaderView* rowHeads = grid->verticalHeader();
        const QPoint rowHead(rowHeads->width() / 2,
                             rowHeads->sectionViewportPosition(3) + rowHeads->sectionSize(3) / 2);
        // Far enough in time from the last click not to make a double click.
        QTest::mouseClick(rowHeads->viewport(), Qt::LeftButton, {}, rowHead, 1000);
        QVERIFY(grid->selectionModel()->isRowSelected(3));
        QHeaderView* heads = grid->horizontalHeader();
        const QPoint nameHead(heads->sectionViewportPosition(1) + heads->sectionSize(1) / 2, heads->height() / 2);
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, nameHead, 1000);
        QTRY_COMPARE(w.grid->Adodc1->Recordset().sortCriterion(), QString("name ASC"));
    }

    void copyPutsTheChosenCellsOnTheClipboardAsTabSeparatedText()
    {
        fqtest::PeopleGrid w(ValuesSql);
        DataGrid* grid = w.grid->DataGrid1;
        QAbstractItemModel* model = grid->model();
        grid->setCurrentIndex(model->index(0, 0));
        grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(3, 3)),
                                       QItemSelectionModel::ClearAndSelect);
        // In the text expected, the null amount of id 2 leaves a line that ends on its tab, the
        // null note of id 4 leaves two tabs together, and the whole real 10 has no decimals.
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Tabs, line breaks and quotes quoted as spreadsheets do; a null empty.
        QCOMPARE(copied(w.grid),
                 QString("1\tSmith\t\"tab\tin\"\t2.5\n"
                         "2\tJones\t\"two\nlines\"\t\n"
                         "3\tSmith\t\"say \"\"hi\"\"\"\t10\n"
                         "4\tBrown\t\t10\n"));

        // With the names first; cells apart leave the others of their rows empty.
        QItemSelection apart(model->index(0, 1), model->index(0, 1));
        // The name of id 1 and the amount of id 3 are chosen. Rows 0 and 2 and columns 1 and 3
        // therefore appear; row 1 and the columns id and note hold no chosen cell and drop out.
        apart.select(model->index(2, 3), model->index(2, 3));
        grid->selectionModel()->select(apart, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(copied(w.grid), QString("name\tamount\nSmith\t\n\t10\n"));

        // The rows in the order shown.
        w.grid->sortByColumn(0, false);
        // Cells chosen before the sort has ended could belong to the old order.
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        // With id descending, model rows 0 and 1 hold ids 4 and 3.
        grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(1, 0)),
                                       QItemSelectionModel::ClearAndSelect);
        w.grid->copySelection(false);
        QCOMPARE(copied(w.grid), QString("4\n3\n"));
    }

    void numbersAndBooleansAreCopiedAsTheExportWritesThem()
    {
        Recordset rs({{"amount", adDouble, 8}, {"active", adBoolean, 2}},
                     {{1234.5, qint64(1)}, {0.1 + 0.2, qint64(0)}});
        RegionalSettings german;
        german.decimalSeparator = ",";
        // Both rows and both columns are chosen; the second list is the order of the columns, and
        // {1, 0} puts active before amount in the text.
        CellSelection all{{{0, 1, 0, 1}}, {1, 0}};
        // The decimal comma comes from the settings passed in. 0.1 + 0.2 is not exactly 0.3 as a
        // double, and the text keeps the digits needed to read the same value back.
        QCOMPARE(copiedText(rs, all, true, german),
                 QString("active\tamount\nTrue\t1234,5\nFalse\t0,30000000000000004\n"));
    }

    void aCopyOfMoreRowsThanASheetHoldsIsRefused()
    {
        // 1048600 rows are 24 more than the limit of 1048576 named in the message.
        fqtest::PeopleGrid w("create table people (id integer);"
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1048600)"
                             " insert into people select i from n;");
        DataGrid* grid = w.grid->DataGrid1;
        // The model now holds only a part of the rows, so a selection made of model indexes could
        // not reach them all.
        grid->recordsetModel()->setWindowRows(1000);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        // Every row is chosen, those outside the model's window too.
        QCOMPARE(grid->selectedCells().rowCount(), 1048600);
        QGuiApplication::clipboard()->setText("as it was");
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The refusal comes within the key press, before a copy starts, so there is nothing to
        // wait for.
        QVERIFY(!w.grid->copying());
        QCOMPARE(w.s.prompter.messages(),
                 QStringList("The selection holds 1048600 rows, more than the 1048576 a copy can take. "
                             "Export them to a file instead: File, Export, Text File."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("as it was"));

        // A column of fewer rows is copied whole, past the window.
        grid->selectionModel()->clear();
        // clear() on a selection model drops the current index too, and selectCurrentColumns()
        // works from the current cell.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->selectCurrentColumns();
        QCOMPARE(grid->selectedCells().rowCount(), 1048600);
        // This id lies far past the window of 1000 rows. The filter leaves one row, so the column
        // can now be copied although the unfiltered one was too long.
        w.grid->Adodc1->setFilter(0, qint64(1048599));
        QTRY_VERIFY(!w.grid->Adodc1->filtering());
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->selectCurrentColumns();
        w.grid->copySelection(true);
        QCOMPARE(copied(w.grid), QString("id\n1048599\n"));
    }

    void thePopupFiltersByTheValueClickedAndClearsIt()
    {
        fqtest::PeopleGrid w(ValuesSql);
        DataGrid* grid = w.grid->DataGrid1;
        Adodc* adodc = w.grid->Adodc1;
        QCOMPARE(adodc->Caption(), QString("4 records"));
        // Sets the popup up for the cell at a point and returns it without a mouse event; the
        // items triggered below act on that cell.
        QMenu* popup = w.grid->gridPopupAt(cellCentre(grid, 0, 1));
        QVERIFY(popup);
        QStringList items;
        for (QAction* action : popup->actions()) {
            if (!action->isSeparator())
                items << QString(action->text()).remove('&');
        }
        QCOMPARE(items,
                 QStringList({"Copy", "Copy with names", "Filter by this value", "Clear filter", "Sort ascending",
                              "Sort descending", "Find", "Set to NULL", "Add row", "Delete rows", "Save changes",
                              "Discard changes"}));
        QVERIFY(!popupItem(w.grid, "Clear filter")->isEnabled());
        popupItem(w.grid, "Filter by this value")->trigger();
        QTRY_VERIFY(!adodc->filtering());
        // The cell clicked holds "Smith", which ids 1 and 3 share: 2 of the 4 rows.
        QCOMPARE(adodc->Caption(), QString("2 of 4 records"));
        QCOMPARE(ids(w.grid), QStringList({"1", "3"}));
        QCOMPARE(grid->recordsetModel()->totalRows(), 2);

        // Sorting keeps the filter; a NULL filters by NULL.
        w.grid->gridPopupAt(cellCentre(grid, 0, 0));
        popupItem(w.grid, "Sort descending")->trigger();
        QTRY_VERIFY(!adodc->sorting());
        QCOMPARE(ids(w.grid), QStringList({"3", "1"}));
        QVERIFY(w.grid->gridPopupAt(cellCentre(grid, 0, 1)));
        QVERIFY(popupItem(w.grid, "Clear filter")->isEnabled());
        popupItem(w.grid, "Clear filter")->trigger();
        // Clearing needs no wait. The order asked for under the filter stays, now over all four
        // rows.
        QCOMPARE(adodc->Caption(), QString("4 records"));
        QCOMPARE(ids(w.grid), QStringList({"4", "3", "2", "1"}));
        w.grid->gridPopupAt(cellCentre(grid, 0, 2)); // id 4: a null note
        popupItem(w.grid, "Filter by this value")->trigger();
        QTRY_VERIFY(!adodc->filtering());
        QCOMPARE(ids(w.grid), QStringList({"4"}));
        QCOMPARE(adodc->Caption(), QString("1 of 4 records"));
        w.grid->gridPopupAt(cellCentre(grid, 0, 1));
        popupItem(w.grid, "Sort ascending")->trigger();
        QTRY_VERIFY(!adodc->sorting());
        QCOMPARE(adodc->Recordset().sortCriterion(), QString("name ASC"));
        QCOMPARE(ids(w.grid), QStringList({"4"}));

        // A new record source brings back every row.
        adodc->setRecordSource("select * from people where id > 1");
        adodc->Refresh();
        QTRY_VERIFY(adodc->fetchEnded());
        w.grid->Adodc1->showRecordCountWhenFetched();
        QCOMPARE(adodc->Caption(), QString("3 records"));
        // Were the sort by name still in force, Brown, Jones and Smith would give 4, 2, 3; so the
        // order has gone with the filter.
        QCOMPARE(ids(w.grid), QStringList({"2", "3", "4"}));
        QVERIFY(!adodc->filtered());
    }

    void aFilterLeavesEveryGeneratedFileAsItWas()
    {
        fqtest::PeopleGrid w(ValuesSql);
        // A clock that stands still keeps a time written into a file from differing between the
        // two plans compared below.
        const FixedClock clock({2024, 1, 2, 3, 4, 5});
        GenerationContext context;
        context.clock = &clock;
        context.aspLibrariesFolder = QString(FORMQUILL_SOURCE_DIR) + "/resources/ASP Libraries";
        // Reads the connection string and the recordset at each call, so the same lambda plans
        // from the unfiltered and then from the filtered window.
        const auto plan = [&](const GeneratorKind& kind) {
            const QString target = kind.folderTarget ? w.dir.path() : w.dir.filePath("out");
            return planGenerator(kind, w.grid->Adodc1->ConnectionString(), w.grid->Adodc1->Recordset().clone(), target,
                                 context);
        };
        // One entry per kind, in the order of generatorKinds(); the index i below depends on that
        // order being the same both times.
        std::vector<std::vector<GeneratedFile>> before;
        for (const GeneratorKind& kind : generatorKinds())
            before.push_back(plan(kind));
        w.grid->filterByValue(0, 1);
        QTRY_VERIFY(w.grid->Adodc1->filtered());
        QCOMPARE(w.grid->Adodc1->RecordSource(), QString("select * from [people]"));
        std::size_t i = 0;
        for (const GeneratorKind& kind : generatorKinds()) {
            const std::vector<GeneratedFile> after = plan(kind);
            // Compared first, because QCOMPARE leaves the test on a difference and so keeps
            // before[i][f] within range.
            QCOMPARE(after.size(), before[i].size());
            for (std::size_t f = 0; f < after.size(); ++f) {
                QCOMPARE(after[f].path, before[i][f].path);
                // QVERIFY2 can name the kind and the file; a QCOMPARE of whole files would not say
                // which one differed.
                QVERIFY2(after[f].bytes == before[i][f].bytes, qPrintable(kind.name + " " + after[f].path));
            }
            ++i;
        }
    }

    void thePopupsFindAsksInTheColumnClicked()
    {
        fqtest::PeopleGrid w(ValuesSql);
        w.s.prompter.answerInput("Jones");
        w.grid->gridPopupAt(cellCentre(w.grid->DataGrid1, 0, 1));
        popupItem(w.grid, "Find")->trigger();
        QTRY_VERIFY(!w.grid->searching());
        QCOMPARE(w.s.prompter.asked().at(0).text, QString("Find in name"));
        // Positions count from 1, and Jones is the second record.
        QCOMPARE(w.position(), 2);
    }

    void aRightClickOpensThePopupOnTheCellUnderThePointer()
    {
        fqtest::PeopleGrid w(ValuesSql);
        DataGrid* grid = w.grid->DataGrid1;
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        const QPoint at = cellCentre(grid, 2, 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid->viewport(), &click);
        QTRY_VERIFY(w.grid->gridPopup()->isVisible());
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 2));
        // The popup opens where the pointer is.
        QCOMPARE(w.grid->gridPopup()->geometry().topLeft(), grid->viewport()->mapToGlobal(at));
        w.grid->gridPopup()->close();
    }

    void columnsMovedForTheViewStayWhereTheyArePutAndCopyFollowsThem()
    {
        fqtest::PeopleGrid w(ValuesSql);
        DataGrid* grid = w.grid->DataGrid1;
        QHeaderView* heads = grid->horizontalHeader();
        QVERIFY(heads->sectionsMovable());
        // moveSection() takes places as drawn, not column numbers: the second heading goes to the
        // first place.
        heads->moveSection(1, 0); // name before id
        grid->setColumnWidth(3, 123);
        w.grid->sortByColumn(0, false);
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        QCOMPARE(heads->logicalIndex(0), 1);
        QCOMPARE(grid->columnWidth(3), 123);
        // The recordset's fields keep their order; the copy takes the view's.
        QCOMPARE(w.grid->Adodc1->Recordset().field(0).name, QString("id"));
        QAbstractItemModel* model = grid->model();
        // The model's indexes keep the recordset's numbering, so the range runs from id to name;
        // the copy still begins with name. Row 0 is Brown's, id 4, after the descending sort.
        grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(0, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        w.grid->copySelection(true);
        QCOMPARE(copied(w.grid), QString("name\tid\nBrown\t4\n"));
    }
};

QTEST_MAIN(FrmGridWorkTest)
#include "FrmGridWork_test.moc"
