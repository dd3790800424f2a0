#include "app/GridFixture.h"

#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"

#include <QColor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace fq;

namespace {

// One value a row: a NULL, an empty text, markup, a long memo, many lines.
const char* const ValuesSql =
    "create table people (id integer, note text);"
    "insert into people values (1, 'plain');"
    "insert into people values (2, null);"
    "insert into people values (3, '');"
    "insert into people values (4, '<b>html</b> & <script>');"
    "insert into people values (5, replace(hex(zeroblob(5400)), '0', 'x'));"  // 10,800 characters
    "insert into people values (6, replace(hex(zeroblob(30)), '00', 'line' || char(10)));";

// What a tooltip shows, read as a tooltip reads it: as rich text.
QString shownTip(const QVariant& tip)
{
    QTextDocument document;
    document.setHtml(tip.toString());
    return document.toPlainText();
}

} // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private slots:
    void cellsShowTheirValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("greyed");
        QTest::addColumn<QString>("tip");  // as shown; empty: no tooltip
        const QString lines = QStringList(20, "line").join('\n') + QChar(0x2026);
        QTest::newRow("text") << 0 << "plain" << false << "plain";
        QTest::newRow("null") << 1 << "NULL" << true << "";
        QTest::newRow("empty text") << 2 << "" << false << "";
        QTest::newRow("markup") << 3 << "<b>html</b> & <script>" << false << "<b>html</b> & <script>";
        QTest::newRow("long memo") << 4 << QString(10800, 'x') << false << QString(500, 'x') + QChar(0x2026);
        QTest::newRow("many lines") << 5 << QString("line ").repeated(30) << false << lines;
    }

    void cellsShowTheirValues()
    {
        QFETCH(int, row);
        QFETCH(QString, display);
        QFETCH(bool, greyed);
        QFETCH(QString, tip);
        fqtest::PeopleGrid w(ValuesSql);
        const QModelIndex cell = w.grid->DataGrid1->model()->index(row, 1);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), display);
        const QVariant foreground = cell.data(Qt::ForegroundRole);
        QCOMPARE(foreground.isValid(), greyed);
        if (greyed)
            QCOMPARE(foreground.value<QColor>(), RecordsetModel::nullColor());
        const QVariant toolTip = cell.data(Qt::ToolTipRole);
        QCOMPARE(toolTip.isValid(), !tip.isEmpty());
        if (!tip.isEmpty())
            QCOMPARE(shownTip(toolTip), tip);
    }

    // The 10,800-character memo, hovered: its tooltip, cut as above, is
    // broken into lines that fit the screen, not one line three screens wide.
    void aLongValuesTooltipFitsTheScreen()
    {
        fqtest::PeopleGrid w(ValuesSql);
        w.main.resize(1000, 800);
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        DataGrid* grid = w.grid->DataGrid1;
        const QRect cell = grid->visualRect(grid->model()->index(4, 1));
        const QPoint at(cell.left() + 4, cell.center().y());
        QVERIFY(grid->viewport()->rect().contains(at));
        QHelpEvent hover(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &hover);
        QLabel* tip = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible())
                    tip = qobject_cast<QLabel*>(widget);
            }
            return tip != nullptr;
        }());
        const QRect available = tip->screen()->availableGeometry();
        QVERIFY2(tip->width() <= available.width(),
                 qPrintable(QString("%1 px wide on a screen of %2").arg(tip->width()).arg(available.width())));
        QVERIFY2(available.contains(tip->geometry()), "the tooltip runs off the screen");
        QString text = shownTip(tip->text());
        QVERIFY(text.count('\n') > 0);
        QCOMPARE(text.remove('\n'), QString(500, 'x') + QChar(0x2026));
        tip->hide();
    }

    void numbersShowTheTextTheExportWrites()
    {
        // The fewest digits that read back, where 15 digits gave 0.3 and 12345678901234.6.
        fqtest::PeopleGrid w("create table people (id integer, amount double);"
                             "insert into people values (1, 0.1 + 0.2), (2, 12345678901234.56),"
                             " (3, 2.2250738585072014e-308), (4, 2.5), (5, 1e300);");
        const QStringList shown = {"0.30000000000000004", "12345678901234.56", "2.2250738585072014e-308", "2.5", "1e+300"};
        QAbstractItemModel* model = w.grid->DataGrid1->model();
        QTRY_COMPARE(model->rowCount(), 5);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(model->index(row, 1).data(Qt::DisplayRole).toString(), shown[row]);
        QCOMPARE(RecordsetModel::displayText(double(3.14159f), adSingle, RegionalSettings()), QString("3.14159"));
        RegionalSettings german;
        german.decimalSeparator = ",";
        QCOMPARE(RecordsetModel::displayText(0.1 + 0.2, adDouble, german), QString("0,30000000000000004"));
        QCOMPARE(RecordsetModel::displayText(QString("-1234.50"), adNumeric, german), QString("-1234,50"));
        // PostgreSQL's money: a double field holding its digits.
        QCOMPARE(RecordsetModel::displayText(QString("-92233720368547758.08"), adDouble, german, true),
                 QString("-92233720368547758,08"));
        QCOMPARE(RecordsetModel::displayText(QString("3.5"), adDouble, german), QString("3.5"));
        QCOMPARE(RecordsetModel::displayText(QString("1234.50"), adVarWChar, german), QString("1234.50"));
    }

    void booleansShowAsTheExportWritesThem()
    {
        fqtest::PeopleGrid w("create table people (id integer, active boolean);"
                             "insert into people values (1, 1), (2, 0), (3, null);");
        QAbstractItemModel* model = w.grid->DataGrid1->model();
        QCOMPARE(model->index(0, 1).data().toString(), QString("True"));
        QCOMPARE(model->index(1, 1).data().toString(), QString("False"));
        QCOMPARE(model->index(2, 1).data().toString(), QString("NULL"));
    }

    void columnsFitAWideValueFarDownAndTheHeadingWithItsArrow()
    {
        // Small ids but one, far past the first rows; a heading wider than its values.
        fqtest::PeopleGrid w(
            "create table people (id integer, amount integer);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)"
            " insert into people select case i when 15000 then 123456789012345 else i end, i % 10 from n;");
        DataGrid* grid = w.grid->DataGrid1;
        QTRY_VERIFY(w.grid->Adodc1->fetchEnded());
        QTRY_VERIFY2(grid->columnWidth(0) > grid->fontMetrics().horizontalAdvance("123456789012345"),
                     qPrintable(QString::number(grid->columnWidth(0))));

        QHeaderView* header = grid->horizontalHeader();
        const int width = grid->columnWidth(1);
        w.grid->DataGrid1_HeadClick(1);
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        // The heading's size with its arrow, as the header measures it.
        QVERIFY2(width >= header->sectionSizeHint(1),
                 qPrintable(QString("%1 < %2").arg(width).arg(header->sectionSizeHint(1))));
        QCOMPARE(grid->columnWidth(1), width);
    }

    void theSameStatementRunAgainKeepsItsColumnWidths()
    {
        fqtest::PeopleGrid w;
        DataGrid* grid = w.grid->DataGrid1;
        const int fitted = grid->columnWidth(1);
        grid->setColumnWidth(1, fitted + 123);  // as the user drags it
        w.grid->Adodc1->Refresh();
        QTRY_VERIFY(!w.grid->Adodc1->refreshing());
        QTRY_VERIFY(w.grid->Adodc1->fetchEnded());
        QCOMPARE(grid->columnWidth(1), fitted + 123);
        w.grid->DataGrid1_HeadClick(0);
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        QCOMPARE(w.grid->Adodc1->Recordset().sortCriterion(), QString("id ASC"));
        QCOMPARE(grid->columnWidth(1), fitted + 123);

        // Another statement is fitted afresh.
        w.grid->Adodc1->setRecordSource("select name, id from people");
        w.grid->Adodc1->Refresh();
        QTRY_COMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("name"));
        QTRY_COMPARE(grid->columnWidth(0), fitted);
    }

    // A window of 100 model rows on 2,000 takes the path a hundred million
    // rows take past the view's pixel limit.
    void aSmallWindowStillReachesEveryRow()
    {
        fqtest::PeopleGrid w(
            "create table people (id integer, name text);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
            " insert into people select i, case i when 1990 then 'a name far wider than the others' else 'row ' || i end"
            " from n;");
        w.main.show();
        DataGrid* grid = w.grid->DataGrid1;
        grid->recordsetModel()->setWindowRows(100);
        QCOMPARE(grid->model()->rowCount(), 100);
        // Columns are fitted to rows past the window too.
        grid->fitColumns();
        QVERIFY(grid->columnWidth(1) > grid->fontMetrics().horizontalAdvance("a name far wider than the others"));
        QScrollBar* bar = grid->rowScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(!grid->verticalScrollBar()->isVisible());
        const auto idAt = [&](qint64 row) {
            return grid->model()->index(static_cast<int>(row - grid->recordsetModel()->firstRow()), 0).data().toInt();
        };

        // Dragged to the bottom, the bar shows the last row.
        QTRY_VERIFY(bar->maximum() > 1900);
        bar->setValue(bar->maximum());
        QCOMPARE(grid->topRow(), qint64(bar->maximum()));
        const int lastShown = grid->rowAt(grid->viewport()->height() - 1);
        QCOMPARE(grid->model()->index(lastShown < 0 ? grid->model()->rowCount() - 1 : lastShown, 0).data().toInt(), 2000);
        // And to the middle, a row the window did not hold.
        bar->setValue(1000);
        QCOMPARE(grid->topRow(), qint64(1000));
        QCOMPARE(idAt(1000), 1001);
        QCOMPARE(grid->model()->index(grid->rowAt(0), 0).data().toInt(), 1001);

        // Ctrl+End reaches the last record, Ctrl+Home comes back.
        grid->setFocus();
        w.selectCell(0, 0);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentRow(), qint64(1999));
        QCOMPARE(w.position(), qint64(2000));
        QCOMPARE(grid->currentIndex().data().toInt(), 2000);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->currentRow(), qint64(0));
        QCOMPARE(w.position(), qint64(1));
        QCOMPARE(bar->value(), 0);

        // Stepping down past the window's end goes on to the next record.
        for (int step = 0; step < 150; ++step)
            QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), qint64(150));
        QCOMPARE(grid->currentIndex().data().toInt(), 151);
        QCOMPARE(w.position(), qint64(151));
        // Pages too, the view, the grid and the data control agreeing at every step.
        for (int page = 0; page < 40; ++page) {
            QTest::keyClick(grid, Qt::Key_PageDown);
            QCOMPARE(grid->currentIndex().data().toInt(), grid->currentRow() + 1);
            QCOMPARE(w.position(), grid->currentRow() + 1);
        }
        QVERIFY(grid->currentRow() > 400);

        // The data control moving far away (Find, a bookmark) takes the grid along.
        w.grid->Adodc1->moveToRow(1733);
        QCOMPARE(grid->currentRow(), qint64(1733));
        QCOMPARE(grid->currentIndex().data().toInt(), 1734);
        QVERIFY(grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect()));
        QCOMPARE(bar->value(), static_cast<int>(grid->topRow()));
    }

    // A large table shows its first sorted rows before the whole order is
    // made; here every table is large enough.
    void theFirstSortedRowsShowBeforeTheWholeOrder()
    {
        fqtest::PeopleGrid w(
            "create table people (id integer, amount integer);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
            " insert into people select i, (i * 7919) % 1000 from n;");
        Adodc::setSortPreviewFrom(0);
        DataGrid* grid = w.grid->DataGrid1;
        std::vector<std::pair<int, int>> rows;  // amount, id: ties keep the fetched order
        for (int i = 1; i <= 3000; ++i)
            rows.emplace_back((i * 7919) % 1000, i);
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

        w.selectCell(5, 0);
        QStringList previewed;
        QString pastTheFirstRows = "unread";
        bool sortRanOn = false;
        connect(w.grid->Adodc1, &Adodc::sortPreview, this, [&] {
            for (int row = 0; row < 5; ++row)
                previewed << grid->model()->index(row, 0).data().toString();
            pastTheFirstRows = grid->model()->index(2500, 1).data().toString();
            sortRanOn = w.grid->Adodc1->sorting();
        });
        w.grid->DataGrid1_HeadClick(1);  // ascending
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        w.grid->DataGrid1_HeadClick(1);  // descending
        QTRY_VERIFY(!w.grid->Adodc1->sorting());
        Adodc::setSortPreviewFrom(100000);

        QStringList expected;
        for (int row = 0; row < 5; ++row)
            expected << QString::number(rows[static_cast<std::size_t>(row)].second);
        QCOMPARE(previewed.mid(5), expected);
        QVERIFY(sortRanOn);
        QCOMPARE(pastTheFirstRows, QString());  // not sorted yet: blank, not a wrong row
        // The whole order follows, on the record the user was on.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), expected.first());
        QCOMPARE(grid->model()->index(2500, 0).data().toInt(), rows[2500].second);
        QCOMPARE(grid->currentIndex().data().toInt(), 6);
    }
};

QTEST_MAIN(DataGridTest)
#include "DataGrid_test.moc"
