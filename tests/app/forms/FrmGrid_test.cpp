/*
 * Runs a grid window through Qt Test: menus, resizing, sorting, fetching, moving between records
 * and format dialogs. A test makes its own scripted services and main window, or the fixture that
 * holds both, and then a grid that is either bare or opened on a table. Answers to dialogs are
 * queued in the scripted prompter before the action that asks, and the questions asked are read
 * back from it afterwards. Fetches and sorts end through the event loop, so the tests mostly wait
 * for fetchEnded(), or for sorting() to turn false, before they read rows, criterion or caption.
 */
#include "app/GridFixture.h"

#include "app/controls/Adodc.h"
#include "common/Job.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

using namespace fq;
using fqtest::openGrid;
using fqtest::ScriptedServices;

namespace {

// Clicks the middle of a heading, clear of the edges where a drag would resize, and then waits for
// the sort to end. A QVERIFY that fails here normally returns from this helper alone, so the test
// that called it goes on to its next line.
void clickHeading(FrmGrid* grid, int col)
{
    QHeaderView* header = grid->DataGrid1->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // Sorting runs in the background; a sort held back until every row is
    // there has not started yet.
    QVERIFY(QTest::qWaitFor([&] { return !grid->Adodc1->sorting(); }, 30000));
}

// The text as the grid shows it. The row counts from 0 in the order now shown, so it can be a
// different record after a sort.
QString cell(FrmGrid* grid, int row, int col)
{
    return grid->DataGrid1->model()->index(row, col).data().toString();
}

// A caption as drawn: an access key's "&" shows only as the underline.
QString shown(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An ampersand is skipped and the character after it taken as it is: "&File" gives "File"
        // and "A && B" gives "A & B". One at the very end has nothing after it and is kept.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// The captions as drawn, each with its shortcut and its submenu's captions.
QStringList captions(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        QString text = action->isSeparator() ? QString("-") : shown(action->text());
        if (!action->shortcut().isEmpty())
            text += "\t" + action->shortcut().toString();
        // The submenu's captions are gathered by the same function, so nested menus come out in
        // one line, as "Export > Text File". An empty submenu leaves the arrow with nothing after
        // it, as in "Recent Connections > ".
        if (action->menu())
            text += " > " + captions(action->menu()).join(", ");
        texts << text;
    }
    return texts;
}

// A twip is 1/1440 inch, so at 96 dpi a pixel is 1440 / 96 = 15 twips: px(375) is 25. Fractions
// are rounded to the nearest pixel.
int px(double twips) { return qRound(twips / 15.0); }  // the offscreen screen is 96 dpi

} // namespace

class FrmGridTest : public QObject {
    Q_OBJECT
private slots:
    void menusCaptionsAndShortcuts()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        // Declared last, so it is destroyed before the main window and the services it was given.
        FrmGrid grid(s.services, &main);
        QStringList bar;
        for (const QMenu* menu : grid.menus())
            bar << shown(menu->title());
        QCOMPARE(bar, QStringList({"File", "Edit", "Format", "Windows", "Help"}));
        QCOMPARE(captions(grid.MnuFile),
                 QStringList({"Open ODBC", "Enter Connection String", "Export > Text File",
                              "Code Gen > ASP > Blank Form, Edit Form, Spread Sheet, Web Report, "
                              "Visual Basic 6 Form > Edit Form, Lookup Form, -, Built-in Templates, "
                              "Template Folder...",
                              "Recent Connections > ", "Compact Database", "-", "Exit"}));
        // The main window's own command, out of reach in its hidden Tools menu.
        QVERIFY(grid.MnuFile->actions().contains(main.MnuCompactDatabase));
        // A submenu is listed among a menu's actions as its menuAction(), so this checks that the
        // main window's own submenu is shown and not a copy.
        QVERIFY(grid.MnuFile->actions().contains(main.MnuRecentConnections->menuAction()));
        QCOMPARE(captions(grid.MnuEdit),
                 QStringList({"Find\tCtrl+F", "Find Next\tCtrl+N", "-", "Set to NULL\tCtrl+Shift+0", "Add Row\tIns",
                              "Delete Rows\tDel", "Save Changes", "Discard Changes", "-",
                              "SQL > Single Statement\tCtrl+S, Stored Procedures\tCtrl+P", "Table\tCtrl+T"}));
        QCOMPARE(captions(grid.MnuFormat), QStringList({"Fonts", "Apperance"}));
        QCOMPARE(captions(grid.MnuWindows), QStringList({"Tile Horizontally", "Tile Vertically", "Cascade"}));
        QCOMPARE(captions(grid.MnuHelp), QStringList({"Technical Support", "About"}));
        for (QAction* command : {grid.MnuExportTextFile, grid.MnuASPBlankForm, grid.MnuASPEditForm,
                                 grid.MnuASPSpreadSheet, grid.MnuWebReport, grid.MnuVBEditForm,
                                 grid.MnuVBLookupForm, grid.MnuFind, grid.MnuFindNext,
                                 grid.MnuSinglStatement, grid.MnuMultipleStatement, grid.MnuTable})
            QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
        // Nothing is pending in a new window: nothing to save or discard.
        QVERIFY(!grid.MnuSaveChanges->isEnabled());
        QVERIFY(!grid.MnuDiscardChanges->isEnabled());
        // Pins the object names letter for letter as the members are spelled, so a change to one
        // alone shows up here.
        QCOMPARE(grid.MnuSinglStatement->objectName(), QString("MnuSinglStatement"));
        QCOMPARE(grid.MnuTechinicalSupport->objectName(), QString("MnuTechinicalSupport"));
    }

    // Every menu and item of the bar has an access key, none shared with
    // another in the same menu, so the keyboard reaches each in one letter.
    void everyMenuAndItemHasItsOwnAccessKey()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmGrid grid(s.services, &main);
        QStringList wrong;
        // The keys taken are local to one call, so the same letter may be used again in another
        // menu.
        const auto check = [&wrong](const QString& where, const QList<QAction*>& actions) {
            QMap<QString, QString> taken;
            for (const QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                // mnemonic() turns "&File" into Alt+F and gives an empty sequence for a caption
                // with no access key.
                const QString key = QKeySequence::mnemonic(action->text()).toString();
                if (key.isEmpty())
                    wrong << where + ": " + action->text() + " has none";
                else if (taken.contains(key))
                    wrong << where + ": " + action->text() + " shares " + key + " with " + taken[key];
                // Stored after a clash as well, so a third item with the same key is reported
                // against the second.
                taken[key] = action->text();
            }
        };
        // The bar is checked as one more group, through the actions that stand for its menus.
        QList<QAction*> bar;
        for (QMenu* menu : grid.menus())
            bar << menu->menuAction();
        check("the bar", bar);
        QList<QMenu*> menus = grid.menus();
        // Works through a queue: each menu's submenus go to its end, so every level below the bar
        // is reached without recursion.
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            check(shown(menu->title()), menu->actions());
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    menus << action->menu();
            }
        }
        // Clashes are gathered over all the menus and reported together, so one run shows every
        // one of them.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void resizeFollowsTheOuterSize()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        grid->showInWorkspace();
        // Once in the workspace the grid's parent is the window with the frame around it; its
        // outer size is what the layout goes by.
        QWidget* outer = grid->parentWidget();
        QCOMPARE(outer->size(), QSize(px(8670), px(6000)));
        outer->resize(600, 420);
        // 600 pixels are 9000 twips, less 275 is 8725, which rounds to 582 pixels. 420 pixels are
        // 6300 twips, less 1200 is 5100, or 340 pixels.
        QCOMPARE(grid->DataGrid1->geometry(), QRect(px(120), 0, px(600 * 15 - 275), px(420 * 15 - 1200)));
        // The bar's top is worked out from the grid's height after rounding to pixels: 340 x 15 +
        // 100 = 5200 twips, or 347 pixels.
        QCOMPARE(grid->Adodc1->geometry(),
                 QRect(px(120), px(px(420 * 15 - 1200) * 15 + 100), px(600 * 15 - 275), px(375)));

        // Too low for the subtraction: the heights stay as they were.
        const QRect before = grid->DataGrid1->geometry();
        // 70 pixels are 1050 twips, less than the 1200 to be taken off, so there is no height to
        // set. The width still follows: 7500 - 275 = 7225 twips, or 482 pixels.
        outer->resize(500, 70);
        QCOMPARE(grid->DataGrid1->height(), before.height());
        QCOMPARE(grid->DataGrid1->width(), px(500 * 15 - 275));
    }

    void sortTogglesOnTheSameHeadingAndStartsAgainOnAnother()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        QCOMPARE(grid->DataGrid1->columnCaption(1), QString("name"));
        QCOMPARE(grid->DataGrid1->columnCaption(0), QString("customer_id"));
        // A reference to the control's own recordset, so each check below reads what the latest
        // sort made of it.
        const Recordset& rs = grid->Adodc1->Recordset();

        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name ASC"));
        const QString firstAscending = cell(grid, 0, 1);
        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name DESC"));
        QVERIFY(cell(grid, 0, 1) > firstAscending);
        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name ASC"));
        QCOMPARE(cell(grid, 0, 1), firstAscending);

        // A, B, A: each heading starts ascending after another one.
        clickHeading(grid, 0);
        QCOMPARE(rs.sortCriterion(), QString("customer_id ASC"));
        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name ASC"));
        clickHeading(grid, 0);
        QCOMPARE(rs.sortCriterion(), QString("customer_id ASC"));
        // The window keeps the field and direction apart from the recordset's criterion, so the
        // two are checked against each other.
        QCOMPARE(grid->sortFieldName, QString("customer_id"));
        QVERIFY(grid->sortAscending);
        QVERIFY(s.prompter.asked().empty());
    }

    void aStoppedSortChangesNothingTheDirectionIncluded()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        const Recordset& rs = grid->Adodc1->Recordset();
        QHeaderView* header = grid->DataGrid1->horizontalHeader();
        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name ASC"));

        // Stopped before its end is heard: the job's end comes through the event loop.
        const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        // Not clickHeading(), which would wait until the sort had ended and leave nothing to stop.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(grid->Adodc1->sorting());
        main.stopButton()->click();
        QTRY_VERIFY(!grid->Adodc1->sorting());
        QCOMPARE(rs.sortCriterion(), QString("name ASC"));
        // The click asked for descending, but the rows were never reordered. The flag, the arrow
        // and the criterion must all say ascending, or the arrow would not match the rows and the
        // next click could go the wrong way.
        QVERIFY(grid->sortAscending);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(main.statusBar()->currentMessage(), QString(SortStopped));
        QVERIFY(s.prompter.asked().empty());

        // The next click goes on from the order the rows have.
        clickHeading(grid, 1);
        QCOMPARE(rs.sortCriterion(), QString("name DESC"));
    }

    void aSortClickedAgainBeforeItEndsShowsTheLastOrdersArrow()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        // Two clicks before the event loop turns: the first sort is superseded.
        grid->DataGrid1_HeadClick(1);
        grid->DataGrid1_HeadClick(1);
        QTRY_VERIFY(!grid->Adodc1->sorting());
        // Time for a late end of the first sort to come through; it must not put its own arrow
        // back.
        QTest::qWait(50);
        QCOMPARE(grid->Adodc1->Recordset().sortCriterion(), QString("name DESC"));
        QHeaderView* header = grid->DataGrid1->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(s.prompter.asked().empty());
    }

    void aSortKeepsTheCurrentRecordAndColumnAndShowsItsArrowOnlyWhileItHolds()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        QHeaderView* header = grid->DataGrid1->horizontalHeader();
        // On the fourth record's email.
        grid->DataGrid1->setCurrentIndex(grid->DataGrid1->model()->index(3, 2));
        const QString id = cell(grid, 3, 0);
        QCOMPARE(grid->Adodc1->Recordset().value(0).toString(), id);

        clickHeading(grid, 1);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(grid->DataGrid1->Col(), 2);
        QCOMPARE(grid->Adodc1->Recordset().value(0).toString(), id);
        // The row to expect depends on the data, so the record is found again by its id.
        const QModelIndex current = grid->DataGrid1->currentIndex();
        QCOMPARE(current.column(), 2);
        QCOMPARE(cell(grid, current.row(), 0), id);

        // A reload takes the arrow away.
        grid->Adodc1->Refresh();
        QTRY_VERIFY(!header->isSortIndicatorShown());

        // So does a sort that fails: "[x] ASC" names a field x, which is not there.
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.db");
        QVERIFY(fqtest::makeDatabase(path, "create table odd (id integer, \"[x]\" integer); insert into odd values (1, 2);"));
        FrmGrid* odd = openGrid(main, s.services, "Provider=SQLite;Data Source=" + path, "odd");
        QTRY_VERIFY(odd->Adodc1->fetchEnded());
        // Queued before the click, because the failed sort puts up a message that needs an answer.
        s.prompter.answerMessage(MessageAnswer::Ok);
        clickHeading(odd, 1);
        QTRY_COMPARE(s.prompter.messages().size(), 1);
        QVERIFY(!odd->DataGrid1->horizontalHeader()->isSortIndicatorShown());
    }

    // The rows at the top of the new order show, the current record kept
    // wherever the order put it; also past the model's window.
    void aSortShowsTheFirstRowsOfTheNewOrder_data()
    {
        // 0 leaves the model's window as it is. A window of 100 among 2000 rows puts the current
        // record, last after the sort, outside the rows the model holds while the top is shown.
        QTest::addColumn<int>("windowRows");
        QTest::newRow("every row in the model") << 0;
        QTest::newRow("a window of 100 rows") << 100;
    }

    void aSortShowsTheFirstRowsOfTheNewOrder()
    {
        QFETCH(int, windowRows);
        fqtest::PeopleGrid f("create table people (id integer, name text);"
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                             " insert into people select i, 'row ' || i from n;");
        f.main.resize(1000, 800);
        f.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.main));
        DataGrid* grid = f.grid->DataGrid1;
        if (windowRows > 0)
            grid->recordsetModel()->setWindowRows(windowRows);
        f.selectCell(0, 1);
        // The first call sorts ascending, the second descending. Waiting between them keeps the
        // first from being superseded.
        f.grid->DataGrid1_HeadClick(0);
        QTRY_VERIFY(!f.grid->Adodc1->sorting());
        f.grid->DataGrid1_HeadClick(0);
        QTRY_VERIFY(!f.grid->Adodc1->sorting());
        QCOMPARE(f.grid->Adodc1->Recordset().sortCriterion(), QString("id DESC"));
        // The record the user was on is still current, now last.
        QCOMPARE(f.position(), qint64(2000));
        QCOMPARE(f.grid->Adodc1->Recordset().value(0).toInt(), 1);
        QCOMPARE(grid->topRow(), qint64(0));
        QCOMPARE(grid->rowScrollBar()->value(), 0);
        // rowAt(0) is the row drawn at the viewport's top edge, so this checks what is on screen
        // as well as the scroll bar.
        QCOMPARE(grid->model()->index(grid->rowAt(0), 0).data().toInt(), 2000);
    }

    // A fetch that fails part way keeps the rows before the failure, and
    // the count says they are not all.
    void aFetchThatFailsSaysItsCountIsPartial()
    {
        fqtest::PeopleGrid f;
        f.main.show();
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        // abs() of the smallest integer is an overflow error, here on row 50000.
        f.grid->Adodc1->setRecordSource(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)"
            " select i, abs(-9223372036854775807 + 49999 - i) from n");
        f.grid->Adodc1->Refresh();
        // The grid opened with four fields, so a count of two shows that this is the new query's
        // recordset; fetchEnded() alone could still speak for the old one.
        QTRY_VERIFY_WITH_TIMEOUT(f.grid->Adodc1->fetchEnded() && f.grid->Adodc1->Recordset().fieldCount() == 2, 30000);
        QTRY_COMPARE(f.s.prompter.messages().size(), 1);
        QVERIFY2(f.s.prompter.messages()[0].contains("integer overflow"), qPrintable(f.s.prompter.messages()[0]));
        // At i = 50000 the argument is -9223372036854775807 - 1, the smallest 64-bit integer,
        // whose absolute value does not fit. Row 49999 gives -9223372036854775807 and is the last
        // to come through.
        QCOMPARE(f.grid->Adodc1->rowsKnown(), qint64(49999));
        QCOMPARE(f.grid->Adodc1->Caption(), QString("49999 records (partial)"));
        QTRY_VERIFY(!f.main.stopButton()->isVisible());
    }

    void aNewFontRefitsTheColumns()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        QTRY_VERIFY(grid->DataGrid1->columnWidth(1) > 0);
        const int before = grid->DataGrid1->columnWidth(1);
        // Only the size is changed in the dialog's settings; the rest goes back as it was offered.
        s.prompter.answerFont([](DialogSettings& d) { d.FontSize = 24; });
        grid->MnuFonts->trigger();
        QVERIFY2(grid->DataGrid1->columnWidth(1) > before * 3 / 2,
                 qPrintable(QString("%1 -> %2").arg(before).arg(grid->DataGrid1->columnWidth(1))));
    }

    void rowsArriveWhileTheWindowStaysResponsive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.db");
        QVERIFY(fqtest::makeDatabase(path,
            "create table big (id integer primary key, label varchar(20));"
            "with recursive c(i) as (select 1 union all select i + 1 from c where i < 300000)"
            " insert into big select i, 'row ' || i from c;"));
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, "Provider=SQLite;Data Source=" + path, "big");
        // The count is set from the event loop when the fetch ends, never by
        // waiting here; until then the caption counts the rows coming in.
        const QString caption = grid->Adodc1->Caption();
        QVERIFY2(caption.startsWith("Fetching... ") || caption == "300000 records", qPrintable(caption));
        QVERIFY(grid->DataGrid1->model()->rowCount() <= 300000);
        // Sorting before every row is there is made once they are.
        clickHeading(grid, 0);
        // While rows are still missing, both calls return with the sort held back. The second
        // click turns the waiting order to descending, which is the one made in the end.
        clickHeading(grid, 0);
        QTRY_COMPARE_WITH_TIMEOUT(grid->Adodc1->Caption(), QString("300000 records"), 30000);
        QCOMPARE(grid->DataGrid1->model()->rowCount(), 300000);
        QTRY_COMPARE(grid->Adodc1->Recordset().sortCriterion(), QString("id DESC"));
        QCOMPARE(cell(grid, 0, 0), QString("300000"));
        QCOMPARE(cell(grid, 299999, 1), QString("row 1"));
    }

    void aFetchShowsAsAJobAndAStoppedOneKeepsItsRowsAndSaysSo()
    {
        fqtest::PeopleGrid f;
        f.main.show();
        QTRY_VERIFY(f.grid->Adodc1->fetchEnded());
        // Endless: only Stop ends this fetch.
        f.grid->Adodc1->setRecordSource("with recursive n(i) as (select 1 union all select i + 1 from n) select i from n");
        f.grid->Adodc1->Refresh();
        // One field tells the new recordset from the one with four, and at least one row must be
        // in before the stop, or there would be nothing to keep.
        QTRY_VERIFY(f.grid->Adodc1->Recordset().fieldCount() == 1 && f.grid->Adodc1->rowsKnown() > 0);
        QTRY_VERIFY2(f.main.jobLabel()->text().startsWith("Fetching... "), qPrintable(f.main.jobLabel()->text()));
        QVERIFY(f.main.jobLabel()->text().endsWith(" rows"));
        QVERIFY(f.grid->Adodc1->Caption().startsWith("Fetching... "));
        QVERIFY(f.main.stopButton()->isVisible());
        // A sort asked for meanwhile waits on the rows; the stop takes it back.
        clickHeading(f.grid, 0);
        QVERIFY(f.grid->DataGrid1->horizontalHeader()->isSortIndicatorShown());

        f.main.stopButton()->click();
        QTRY_VERIFY(f.grid->Adodc1->fetchEnded());
        // Read only after the fetch has ended, since until then the number still grows.
        const qint64 kept = f.grid->Adodc1->rowsKnown();
        QVERIFY(kept > 0);
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("%1 records (partial)").arg(kept));
        QCOMPARE(f.grid->DataGrid1->model()->rowCount(), kept);
        QCOMPARE(f.main.statusBar()->currentMessage(), QString(FetchStopped));
        QTRY_VERIFY(!f.main.stopButton()->isVisible());
        // The sort that was waiting is dropped with the fetch, and its arrow goes too, so nothing
        // claims an order the rows do not have.
        QVERIFY(!f.grid->DataGrid1->horizontalHeader()->isSortIndicatorShown());
        QVERIFY(f.grid->Adodc1->Recordset().sortCriterion().isEmpty());
        QVERIFY(f.s.prompter.asked().empty());
        // What the rows kept are stays usable: the last is the count.
        f.grid->Adodc1->moveLast();
        // The query counts up from 1, so the value in the last row equals the number of rows.
        QCOMPARE(f.grid->Adodc1->Recordset().value(0).toLongLong(), kept);
    }

    void aNewQueryLeavesTheOldFetchToItsReaders()
    {
        fqtest::PeopleGrid f;
        QTRY_VERIFY(f.grid->Adodc1->fetchEnded());
        f.grid->Adodc1->setRecordSource("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000) select i from n");
        f.grid->Adodc1->Refresh();
        QTRY_VERIFY(f.grid->Adodc1->Recordset().fieldCount() == 1 && f.grid->Adodc1->rowsKnown() > 0);
        // The clone stands for another reader of the same rows, made while they are still coming
        // in.
        Recordset reader = f.grid->Adodc1->Recordset().clone();
        f.grid->Adodc1->setRecordSource("select * from people");
        f.grid->Adodc1->Refresh();
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("4 records"));
        // The old rows' job is gone, and it did not cut their fetch short.
        QTRY_VERIFY(!f.main.stopButton()->isVisible());
        // Nothing waits for the old fetch here, so recordCount() itself must give the full count,
        // even if rows are still coming in.
        QCOMPARE(reader.recordCount(), 2000000);
        QVERIFY(!reader.fetchStopped());
    }

    void aRefreshOvertakenByALaterOneNeverReplacesItsRows()
    {
        fqtest::PeopleGrid f;
        QTRY_VERIFY(f.grid->Adodc1->fetchEnded());
        // Its one row comes only once the count is done, after the later refresh.
        f.grid->Adodc1->setRecordSource(
            "select count(*) from (with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000000)"
            " select i from n)");
        // The later refresh follows at once, while the count over 3000000 rows is still running.
        f.grid->Adodc1->Refresh();
        f.grid->Adodc1->setRecordSource("select * from people");
        f.grid->Adodc1->Refresh();
        QTRY_COMPARE(f.grid->Adodc1->Caption(), QString("4 records"));
        // The slow query has to finish first, and the wait after it lets its end come through the
        // event loop. Checked sooner, the rows could be right simply because the old result had
        // not arrived yet.
        QVERIFY(Job::waitForAll(30000));
        QTest::qWait(100);
        QCOMPARE(f.grid->Adodc1->Recordset().fieldCount(), 4);
        QCOMPARE(f.grid->Adodc1->Recordset().recordCount(), 4);
        QCOMPARE(f.grid->Adodc1->RecordSource(), QString("select * from people"));
    }

    void theNavigationBarMovesTheCurrentRecord()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = openGrid(main, s.services, fqtest::demoConnectionString(), "customers");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        Recordset& rs = grid->Adodc1->Recordset();
        // Positions count from 1 while the grid's rows count from 0: position 3 is row 2, and row
        // 4 is position 5.
        QCOMPARE(rs.absolutePosition(), 1);
        grid->Adodc1->cmdNext->click();
        grid->Adodc1->cmdNext->click();
        QCOMPARE(rs.absolutePosition(), 3);
        QCOMPARE(grid->DataGrid1->currentIndex().row(), 2);
        grid->Adodc1->cmdPrevious->click();
        QCOMPARE(rs.absolutePosition(), 2);
        grid->Adodc1->cmdLast->click();
        QCOMPARE(rs.absolutePosition(), 6);
        grid->Adodc1->cmdNext->click();  // stays on the last record
        QCOMPARE(rs.absolutePosition(), 6);
        grid->Adodc1->cmdFirst->click();
        grid->Adodc1->cmdPrevious->click();  // stays on the first
        QCOMPARE(rs.absolutePosition(), 1);
        // Choosing a row in the grid makes it current.
        grid->DataGrid1->setCurrentIndex(grid->DataGrid1->model()->index(4, 1));
        QCOMPARE(rs.absolutePosition(), 5);
        QCOMPARE(grid->DataGrid1->Col(), 1);
    }

    void theBackgroundColourIsOfferedAsTheNextTextColour()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmGrid grid(s.services, &main);
        s.prompter.answerColor(QColor(200, 30, 40));
        grid.MnuApperance->trigger();
        QCOMPARE(grid.DataGrid1->BackColor(), QColor(200, 30, 40));
        s.prompter.answerFont();  // confirmed unchanged
        grid.MnuFonts->trigger();
        const DialogSettings& opened = s.prompter.asked().back().settings;
        // The colour chosen for the background has stayed in the window's dialog settings, so the
        // font dialog opens with it. Confirming unchanged therefore makes it the text colour as
        // well.
        QCOMPARE(opened.Color, QColor(200, 30, 40));
        QCOMPARE(opened.FontName, QString("MS Sans Serif"));
        QCOMPARE(opened.Flags, 259L);
        QCOMPARE(grid.DataGrid1->ForeColor(), QColor(200, 30, 40));
        QCOMPARE(grid.DataGrid1->font().family(), QString("MS Sans Serif"));
    }

    void fontsSetEveryStyleOfTheGrid()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmGrid grid(s.services, &main);
        // The function stands in for the user's choices: it edits the dialog's settings, and
        // confirming applies them to the grid.
        s.prompter.answerFont([](DialogSettings& d) {
            d.FontName = "DejaVu Serif";
            d.FontSize = 14;
            d.FontBold = true;
            d.FontItalic = true;
            d.FontUnderline = true;
            d.FontStrikethru = true;
            d.Color = QColor(0, 0, 255);
        });
        grid.MnuFonts->trigger();
        const QFont font = grid.DataGrid1->font();
        QCOMPARE(font.family(), QString("DejaVu Serif"));
        QCOMPARE(font.pointSizeF(), 14.0);
        QVERIFY(font.bold() && font.italic() && font.underline() && font.strikeOut());
        QCOMPARE(grid.DataGrid1->ForeColor(), QColor(0, 0, 255));
    }

    void cancelledFormatDialogsLeaveTheGridAsItWas()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmGrid grid(s.services, &main);
        const QFont font = grid.DataGrid1->font();
        const QColor fore = grid.DataGrid1->ForeColor();
        const QColor back = grid.DataGrid1->BackColor();
        s.prompter.cancelFont();
        s.prompter.cancelColor();
        grid.MnuFonts->trigger();
        grid.MnuApperance->trigger();
        QCOMPARE(grid.DataGrid1->font(), font);
        QCOMPARE(grid.DataGrid1->ForeColor(), fore);
        QCOMPARE(grid.DataGrid1->BackColor(), back);
        // Shows that both dialogs did come up. Had neither opened, the grid would be unchanged as
        // well and the checks above would prove nothing.
        QVERIFY(s.prompter.allAnswersUsed());
    }

    void eachWindowKeepsItsOwnColours()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        FrmGrid first(s.services, &main);
        FrmGrid second(s.services, &main);
        const QColor untouched = second.DataGrid1->BackColor();
        s.prompter.answerColor(QColor(10, 120, 10));
        first.MnuApperance->trigger();
        QCOMPARE(first.DataGrid1->BackColor(), QColor(10, 120, 10));
        QCOMPARE(second.DataGrid1->BackColor(), untouched);
        // The second window's dialog control never saw that colour.
        s.prompter.answerFont();
        second.MnuFonts->trigger();
        // Black is the colour the dialog starts with. Settings shared between windows would give
        // (10, 120, 10) here.
        QCOMPARE(s.prompter.asked().back().settings.Color, QColor(0, 0, 0));
    }

    void windowsItemsReachTheMainWindow()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(1000, 800);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        grid->showInWorkspace();
        (new FrmGrid(s.services, &main))->showInWorkspace();
        grid->MnuTileHorizontally->trigger();
        QCOMPARE(grid->parentWidget()->width(), main.workspace()->viewport()->width());
        // With two windows, only vertical tiling gives each the full height.
        grid->MnuTileVertically->trigger();
        QCOMPARE(grid->parentWidget()->height(), main.workspace()->viewport()->height());
        // The two windows stand side by side and share the width, half each.
        QCOMPARE(grid->parentWidget()->width(), main.workspace()->viewport()->width() / 2);
    }
};

// The class is declared in this .cpp, so moc's code for it is included below; without it the slots
// could not be found or run.
QTEST_MAIN(FrmGridTest)
#include "FrmGrid_test.moc"
