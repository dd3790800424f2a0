#include "data/rows/Recordset.h"

#include "common/ProgramFolder.h"
#include "data/connection/Connection.h"
#include "data/rows/RowFormat.h"
#include "support/OpenFiles.h"
#include "support/SqliteFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stop_token>

using namespace fq;

namespace {

// Values a filter must tell apart: nulls, an integer and a real of the same
// value, text differing only in case, a blob.
Recordset people()
{
    const std::vector<std::vector<Value>> rows = {
        {qint64(1), QString("Smith"), qint64(10), QByteArray("ab")},
        {qint64(2), QString("smith"), 10.0, QByteArray("ab")},
        {qint64(3), QString("Jones"), 10.5, Value()},
        {qint64(4), Value(), Value(), QByteArray("ba")},
        {qint64(5), QString("Smith"), 2.5, Value()},
        {qint64(6), QString(""), qint64(7), QByteArray()},
        {qint64(7), QString("Smith"), 10.5, QByteArray("ab")},
    };
    return Recordset(
        {{"id", adInteger, 4}, {"name", adVarWChar, 50}, {"amount", adDouble, 8}, {"data", adLongVarBinary, 100}}, rows,
        "select * from people");
}

// The ids of the records presented, from the first to the end.
std::vector<qint64> ids(Recordset rs)
{
    std::vector<qint64> seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen.push_back(rs.value(0).toLongLong());
    return seen;
}

using Ids = std::vector<qint64>;

} // namespace

TEST(RecordsetFilter, KeepsTheRowsWhoseFieldHoldsTheValue)
{
    struct Case {
        const char* what;
        int ordinal;
        Value value;
        Ids kept;
    };
    const Case cases[] = {
        {"text, byte for byte", 1, QString("Smith"), {1, 5, 7}},
        {"text in another case", 1, QString("smith"), {2}},
        {"an empty text is not a null", 1, QString(""), {6}},
        {"a null", 1, Value(), {4}},
        {"an integer matches a real of its value", 2, qint64(10), {1, 2}},
        {"a real matches an integer of its value", 2, 10.0, {1, 2}},
        {"a real", 2, 10.5, {3, 7}},
        {"a null number", 2, Value(), {4}},
        {"a blob", 3, QByteArray("ab"), {1, 2, 7}},
        {"an empty blob", 3, QByteArray(""), {6}},
        {"no row", 1, QString("Nobody"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recordset rs = people();
        rs.filter(c.ordinal, c.value);
        EXPECT_TRUE(rs.filtered());
        EXPECT_EQ(ids(rs), c.kept);
        EXPECT_EQ(rs.recordCount(), static_cast<qint64>(c.kept.size()));
        EXPECT_EQ(rs.rowsFetched(), 7);
        EXPECT_EQ(rs.bof(), c.kept.empty());
        EXPECT_EQ(rs.filterField(), c.ordinal);
        rs.clearFilter();
        EXPECT_FALSE(rs.filtered());
        EXPECT_EQ(ids(rs), (Ids{1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST(RecordsetFilter, WorksWithTheSortAndTheCursor)
{
    Recordset rs = people();
    rs.sort("amount DESC");
    rs.filter(1, QString("Smith"));
    EXPECT_EQ(ids(rs), (Ids{7, 1, 5})); // in the sorted order
    rs.sort("amount ASC");
    EXPECT_EQ(ids(rs), (Ids{5, 1, 7})); // sorted again, still filtered
    rs.sort("");
    EXPECT_EQ(ids(rs), (Ids{1, 5, 7})); // the fetched order, still filtered
    rs.sort("id DESC");

    // Moves, positions and bookmarks count the rows presented.
    rs.moveLast();
    EXPECT_EQ(rs.value(0).toLongLong(), 1);
    EXPECT_EQ(rs.absolutePosition(), 3);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.setAbsolutePosition(4), Error);
    rs.setAbsolutePosition(2);
    const Recordset::Bookmark five = rs.bookmark();
    EXPECT_EQ(rs.valueAt(0, 0).toLongLong(), 7);
    EXPECT_THROW(rs.valueAt(3, 0), Error);
    EXPECT_THROW(rs.setBookmark(1), Error); // the row of id 2 is filtered out
    rs.moveFirst();
    rs.setBookmark(five);
    EXPECT_EQ(rs.value(0).toLongLong(), 5);

    // A clone and a walk see the same rows; a cursor takes another's filter.
    std::vector<qint64> walked;
    Recordset clone = rs.clone();
    clone.moveFirst();
    clone.forEachRecord([&](const std::vector<CellView>& cells) { walked.push_back(cells[0].integer); });
    EXPECT_EQ(walked, (Ids{7, 5, 1}));
    Recordset other = rs.clone();
    other.clearFilter();
    other.takeOrderOf(rs);
    EXPECT_TRUE(other.filtered());
    EXPECT_EQ(ids(other), (Ids{7, 5, 1}));

    // Clearing the filter keeps the sort.
    rs.clearFilter();
    EXPECT_EQ(ids(rs), (Ids{7, 6, 5, 4, 3, 2, 1}));
}

TEST(RecordsetFilter, FindSearchesTheRowsPresentedOnly)
{
    // The rows kept lie at the end of the fetched order, past the size of
    // the filtered order: Find must still look at them.
    Recordset rs = people();
    rs.filter(2, 10.5);
    ASSERT_EQ(ids(rs), (Ids{3, 7}));
    rs.moveFirst();
    rs.find("id = 7");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), 2);
    rs.moveFirst();
    rs.find("id = 1"); // there, but filtered out
    EXPECT_TRUE(rs.eof());
}

TEST(RecordsetFilter, AStopLeavesTheRowsAsTheyWere)
{
    Recordset rs = people();
    rs.sort("id DESC");
    rs.filter(1, QString("Smith"));
    rs.moveLast();
    std::stop_source stop;
    stop.request_stop();
    rs.filter(2, 10.5, stop.get_token());
    EXPECT_EQ(rs.filterField(), 1);
    EXPECT_EQ(rs.filterValue().toString(), QString("Smith"));
    EXPECT_EQ(rs.absolutePosition(), 3);
    EXPECT_EQ(ids(rs), (Ids{7, 5, 1}));
    // A sort stopped under a filter leaves the order and the filter.
    rs.sort("amount ASC", QLocale(), stop.get_token());
    EXPECT_EQ(ids(rs), (Ids{7, 5, 1}));

    Recordset plain = people();
    plain.filter(1, QString("Smith"), stop.get_token());
    EXPECT_FALSE(plain.filtered());
    EXPECT_EQ(plain.recordCount(), 7);
}

class RecordsetFilterSpill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolderForTesting(dir.path());
        spillFolder = dir.filePath("spill");
        QDir().mkpath(spillFolder);
        const QString db = dir.filePath("rows.db");
        // 30,000 rows; every third note a null, a shuffled id per row.
        fqtest::makeSqliteFile(db,
                               "create table t (id integer, note text, amount real);"
                               "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000)"
                               " insert into t select i * 7919 % 30000, case when i % 3 = 0 then null"
                               " else 'note ' || (i % 7) end, i % 4 from n;");
        connection = Connection::open(fqtest::sqliteConnection(db));
    }
    void TearDown() override
    {
        setRecordsetLimits({});
        setProgramFolderForTesting({});
    }

    QTemporaryDir dir;
    QString spillFolder;
    std::shared_ptr<Connection> connection;
};

TEST_F(RecordsetFilterSpill, AFilteredOrderPastTheBudgetIsSpilledAndReadsTheSame)
{
    // 10,000 nulls take 80,000 bytes of order, past a budget of 64 KiB.
    constexpr qint64 Budget = 64 * 1024;
    std::vector<Ids> seen;
    for (const qint64 budget : {qint64(256) << 20, Budget}) {
        SCOPED_TRACE(budget);
        setRecordsetLimits({budget, spillFolder});
        Recordset rs = connection->openRecordset("select * from t", {});
        rs.sort("id DESC");
        const qsizetype filesBefore = fqtest::openFilesIn(spillFolder).size();
        rs.filter(1, Value());
        const qsizetype filesAfter = fqtest::openFilesIn(spillFolder).size();
        setRecordsetLimits({});
        EXPECT_EQ(filesAfter > filesBefore, budget == Budget);
        EXPECT_EQ(rs.recordCount(), 10000);
        Ids kept = ids(rs);
        ASSERT_EQ(kept.size(), 10000u);
        EXPECT_TRUE(std::is_sorted(kept.rbegin(), kept.rend()));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ASSERT_TRUE(rs.value(1).isNull());
        // Sorted again within the filter, by another field: still the nulls.
        setRecordsetLimits({budget, spillFolder});
        rs.sort("amount ASC");
        setRecordsetLimits({});
        EXPECT_EQ(rs.recordCount(), 10000);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ASSERT_TRUE(rs.value(1).isNull());
        rs.sort("id DESC");
        seen.push_back(ids(rs));
    }
    EXPECT_EQ(seen[0], seen[1]);
}
