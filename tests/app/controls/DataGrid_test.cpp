#include "app/GridFixture.h"

#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"

#include <QColor>
#include <QTextDocument>
#include <QtTest>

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
};

QTEST_MAIN(DataGridTest)
#include "DataGrid_test.moc"
