#include "common/Error.h"
#include "common/ProgramFolder.h"
#include "common/SpillFile.h"
#include "data/connection/Connection.h"
#include "data/rows/Cursor.h"
#include "data/rows/RowFormat.h"
#include "support/SqliteFixture.h"
#include "export/TextExport.h"
#include "support/OpenFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fq;

namespace {

// Rows of every kind of cell, enough of them for many chunks.
const char* const Table =
    "create table t (id integer, name text, amount real, note text, data blob);"
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000)"
    " insert into t select i, 'name ' || (i * 7919 % 30000), case when i % 5 = 0 then null else i / 3.0 end,"
    " case when i % 3 = 0 then null else 'é😀 ' || substr('abcdefghijklmnopqrstuvwxyz', 1, i % 27) end,"
    " cast(i as blob) from n;";

class RecordsetSpill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolderForTesting(dir.path());
        spillFolder = dir.filePath("spill");
        QDir().mkpath(spillFolder);
        const QString db = dir.filePath("rows.db");
        fqtest::makeSqliteFile(db, Table);
        connection = Connection::open(fqtest::sqliteConnection(db));
    }
    void TearDown() override
    {
        setRecordsetLimits({});
        setProgramFolderForTesting({});
    }

    Recordset open(qint64 budget, const char* source = "select * from t")
    {
        setRecordsetLimits({budget, spillFolder});
        Recordset rs = connection->openRecordset(source, {});
        setRecordsetLimits({});
        return rs;
    }

    QStringList spillFiles() const
    {
        return fqtest::openFilesIn(spillFolder);
    }

    QTemporaryDir dir;
    QString spillFolder;
    std::shared_ptr<Connection> connection;
};

std::vector<QString> column(Recordset rs, int ordinal)
{
    std::vector<QString> values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values.push_back(rs.value(ordinal).isNull() ? "<null>" : rs.value(ordinal).toString());
    return values;
}

TEST_F(RecordsetSpill, RowsPastTheBudgetAreSpilledAndReadBackUnchanged)
{
    constexpr qint64 Budget = 64 * 1024;
    Recordset spilled = open(Budget);
    Recordset held = open(qint64(256) << 20);
    ASSERT_EQ(spilled.recordCount(), 30000);
    ASSERT_EQ(held.recordCount(), 30000);

    const Recordset::Storage storage = spilled.storage();
    EXPECT_GT(storage.spilledBytes, 0);
    // The first chunk stays whatever its size, so the rows show at once.
    EXPECT_LE(storage.memoryBytes, 2 * Budget);
    EXPECT_LT(storage.memoryBytes, held.storage().memoryBytes / 4);
    EXPECT_EQ(spillFiles().size(), 1);
    EXPECT_EQ(storage.spillFolder, spillFolder);
    EXPECT_EQ(held.storage().spilledBytes, 0);

    for (qint64 row = 0; row < 30000; ++row) {
        for (int ordinal = 0; ordinal < 5; ++ordinal) {
            ASSERT_EQ(spilled.valueAt(row, ordinal), held.valueAt(row, ordinal)) << row << ":" << ordinal;
        }
    }

    // Sort, Find and the export read the spilled rows as they read held ones.
    // Under the same budget the sort runs outside memory, and its order
    // stays in a file of its own.
    held.sort("name DESC");
    setRecordsetLimits({Budget, spillFolder});
    spilled.sort("name DESC");
    setRecordsetLimits({});
    EXPECT_EQ(spillFiles().size(), 2);
    EXPECT_EQ(column(spilled, 0), column(held, 0));
    spilled.moveFirst();
    held.moveFirst();
    spilled.find("name = 'name 29999'");
    held.find("name = 'name 29999'");
    ASSERT_FALSE(spilled.eof());
    EXPECT_EQ(spilled.absolutePosition(), held.absolutePosition());

    Recordset spilledClone = spilled.clone();
    Recordset heldClone = held.clone();
    spilledClone.sort("");
    heldClone.sort("");
    ASSERT_NO_THROW(RsToText(spilledClone, dir.filePath("spilled.txt")));
    ASSERT_NO_THROW(RsToText(heldClone, dir.filePath("held.txt")));
    EXPECT_EQ(fqtest::readBytes(dir.filePath("spilled.txt")), fqtest::readBytes(dir.filePath("held.txt")));

    // The files go with the last cursor over the rows.
    spilled.close();
    EXPECT_EQ(spillFiles().size(), 1);  // the rows; spilledClone went back to the fetched order
    spilledClone.close();
    EXPECT_TRUE(spillFiles().isEmpty());
}

// Find on a sorted order gives what a walk of the order gives, for an order
// in memory and one in a spill file: the first match at or after the start,
// never one before it.
TEST_F(RecordsetSpill, FindOnASortedOrderFindsTheFirstMatchInThatOrder)
{
    constexpr qint64 Budget = 64 * 1024;
    for (const qint64 budget : {qint64(256) << 20, Budget}) {
        SCOPED_TRACE(budget);
        Recordset rs = open(budget);
        setRecordsetLimits({budget, spillFolder});
        rs.sort("name DESC");
        setRecordsetLimits({});
        // What a walk of the sorted order says: the positions whose note starts with "é😀 abc".
        std::vector<qint64> expected;
        for (qint64 p = 0; p < 30000; ++p) {
            const Value v = rs.valueAt(p, 3);
            if (!v.isNull() && v.toString().startsWith(QString::fromUtf8("é😀 abc")))
                expected.push_back(p + 1);
        }
        ASSERT_GT(expected.size(), 3u);
        const QString criterion = QString::fromUtf8("note like 'é😀 abc*'");

        rs.moveFirst();
        rs.find(criterion);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.absolutePosition(), expected[0]);
        rs.find(criterion, 1);  // Find Next
        EXPECT_EQ(rs.absolutePosition(), expected[1]);
        rs.setAbsolutePosition(expected[2]);
        rs.find(criterion);  // the current record itself
        EXPECT_EQ(rs.absolutePosition(), expected[2]);
        rs.setAbsolutePosition(expected.back());
        rs.find(criterion, 1);  // past the last match: no going round
        EXPECT_TRUE(rs.eof());
        rs.moveFirst();
        rs.find("name = 'nobody'");
        EXPECT_TRUE(rs.eof());

        // A stop ends the search at EOF.
        std::stop_source stop;
        stop.request_stop();
        rs.moveFirst();
        rs.find(criterion, 0, QLocale(), stop.get_token());
        EXPECT_TRUE(rs.eof());
    }
}

TEST_F(RecordsetSpill, ASpillFileThatCannotBeMadeEndsTheFetchWithTheRowsBeforeIt)
{
    setRecordsetLimits({64 * 1024, dir.filePath("missing")});
    Recordset rs = connection->openRecordset("select * from t", {});
    try {
        rs.waitForFetch();
        FAIL() << "the fetch ended without its rows";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(dir.filePath("missing"))) << e.description().toStdString();
    }
    ASSERT_GT(rs.rowsFetched(), 0);
    ASSERT_LT(rs.rowsFetched(), 30000);
    EXPECT_EQ(rs.valueAt(0, 0).toLongLong(), 1);
    EXPECT_EQ(rs.valueAt(rs.rowsFetched() - 1, 0).toLongLong(), rs.rowsFetched());
}

// Wide rows, so that holding them all would take far more than the fetch may run ahead.
const char* const WideRows =
    "select id, name, note, name || note || name || note || name || note || name || note from t,"
    " (select 1 union all select 2 union all select 3 union all select 4 union all select 5)";

TEST_F(RecordsetSpill, AForwardOnlyReaderHoldsOnlyTheRowsAheadOfIt)
{
    Recordset held = open(qint64(1) << 30, WideRows);
    held.waitForFetch();
    const qint64 allRows = held.storage().memoryBytes;
    held.close();

    Recordset rs = open(qint64(1) << 30, WideRows);
    rs.setForwardOnly();
    qint64 rows = 0;
    qint64 most = 0;
    rs.forEachRecord([&](const std::vector<CellView>& cells) {
        ASSERT_EQ(cells.size(), 4u);
        if (++rows % 500 == 0)
            most = std::max(most, rs.storage().memoryBytes);
    });
    EXPECT_EQ(rows, 150000);
    EXPECT_LT(most, allRows / 2) << "held " << most << " of " << allRows << " bytes";
    EXPECT_TRUE(spillFiles().isEmpty());
    EXPECT_THROW(rs.valueAt(0, 0), Error);
}

TEST_F(RecordsetSpill, WaitingForAForwardOnlyFetchNobodyReadsEnds)
{
    Recordset rs = open(qint64(256) << 20, WideRows);
    rs.setForwardOnly();
    EXPECT_EQ(rs.recordCount(), 150000);
}

// Rows a save put in place read as any other, spilled or not: in the grid,
// through a later sort, filter and Find, in the export and in a clone; a
// removed row is in no order made since.
TEST_F(RecordsetSpill, RowsPutInPlaceReadAsTheStoredOnes)
{
    constexpr qint64 Budget = 64 * 1024;
    Recordset rs = open(Budget);
    ASSERT_EQ(30000, rs.recordCount());
    ASSERT_GT(rs.storage().spilledBytes, 0);
    Recordset clone = rs.clone();
    const auto row = [](qint64 id, const char* name) {
        return std::vector<Value>{Value(id), Value(QString(name)), Value(), Value(QString("put")), Value()};
    };
    // Row 29000 is spilled; 10 and 20 are removed; two rows are added.
    rs.putRows({{29000, row(29001, "aaa first")}}, {row(30001, "zzz last"), row(30002, "name 1")}, {10, 20});
    EXPECT_EQ(30000, rs.recordCount());
    EXPECT_EQ("aaa first", rs.valueAt(28998, 1).toString()); // in its place, the two before it gone
    EXPECT_EQ("zzz last", rs.valueAt(29998, 1).toString());
    EXPECT_EQ("aaa first", clone.fetchedValueAt(29000, 1).toString());

    const std::vector<qint64> preview = rs.firstSortedRows("id ASC", 10);
    EXPECT_EQ((std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), preview);
    EXPECT_EQ(11, rs.firstSortedRows("id ASC", 11).back());
    setRecordsetLimits({Budget, spillFolder});
    rs.sort("name ASC");
    setRecordsetLimits({});
    EXPECT_EQ(30000, rs.recordCount());
    EXPECT_EQ("aaa first", rs.valueAt(0, 1).toString());
    EXPECT_EQ("zzz last", rs.valueAt(29999, 1).toString());
    for (qint64 p = 0; p < rs.recordCount(); ++p) {
        const qint64 stored = rs.storedRowAt(p);
        ASSERT_TRUE(stored != 10 && stored != 20) << p;
    }

    rs.filter(3, Value(QString("put")));
    EXPECT_EQ(3, rs.recordCount());
    rs.clearFilter();
    rs.moveFirst();
    rs.find("name = 'name 1'");
    ASSERT_FALSE(rs.eof());
    rs.sort("");
    EXPECT_EQ(30000, rs.recordCount());

    qint64 exported = 0;
    bool sawPut = false;
    rs.moveFirst();
    rs.forEachRecord([&](const std::vector<CellView>& cells) {
        ++exported;
        sawPut = sawPut || cells[1].bytes == "aaa first";
    });
    EXPECT_EQ(30000, exported);
    EXPECT_TRUE(sawPut);
}

} // namespace

// A sort takes what the rows leave of the budget: rows that fill it leave
// the sort a quarter, out of the budget and not on top of it (the eighth
// for spilled pages read lately is the rows' too), and the order of 30,000
// rows (234 KiB) goes to a file of its own, the order a sort with room to
// spare makes.
TEST_F(RecordsetSpill, ASortTakesWhatTheRowsLeaveOfTheBudget)
{
    constexpr qint64 Budget = 512 * 1024;
    Recordset held = open(qint64(256) << 20);
    held.sort("amount DESC");

    Recordset full = open(Budget);
    ASSERT_EQ(full.recordCount(), 30000);
    ASSERT_GT(full.storage().spilledBytes, 0);
    for (const qint64 budget : {Budget, qint64(448) * 1024, qint64(384) * 1024}) {
        SCOPED_TRACE(budget);
        Recordset rows = open(budget);
        ASSERT_EQ(rows.recordCount(), 30000);
        EXPECT_LE(rows.storage().memoryBytes, budget - budget / 8 - budget / 4);
    }
    setRecordsetLimits({Budget, spillFolder});
    full.sort("amount DESC");
    setRecordsetLimits({});
    EXPECT_EQ(spillFiles().size(), 2);  // the rows, and the order
    EXPECT_EQ(column(full, 0), column(held, 0));
}
