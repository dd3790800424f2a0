/*
 * Exercises a recordset's cursor: moving, bookmarks, clones, sorting, finding, and fetching that
 * goes on after the set has opened. Small sets are built in memory by helper functions, with ids
 * that count up from 1 so that an expected order can be written as a list of ids; the rest are
 * queries on SQLite databases. Results are mostly read back by walking from the current record to
 * the end, so where the cursor stands before a walk is part of what is checked. The large-fetch
 * tests share one database file made once for the suite. The last test sets the program-wide
 * recordset limits and puts them back after each sort.
 */
#include "data/rows/Recordset.h"

#include "common/Error.h"
#include "data/TypeCodes.h"
#include "data/compare/SortKey.h"
#include "data/connection/Connection.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using fq::Field;
using fq::Value;

// Builds an in-memory set of up to 26 rows, (1, a), (2, b) and so on, so a record's number, letter
// and fetched position can be told from one another's. A count of 0 gives an open set with two
// fields and no rows, which is not the same as a closed recordset.
fq::Recordset letters(int count)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({qint64(i + 1), QString(QChar('a' + i))});
    return fq::Recordset({{"n", fq::adInteger, 4}, {"letter", fq::adVarWChar, 1}}, rows, "select n, letter from t");
}

// The first field of every record from the current one to the end.
std::vector<QString> walk(fq::Recordset& rs, int ordinal = 0)
{
    // There is no moveFirst here: the walk begins wherever the cursor stands and leaves it at EOF,
    // as the recordset is taken by reference. Callers rely on this to see where a sort left the
    // cursor. A null cell reads as the word null, so test data should not hold that word as text.
    std::vector<QString> seen;
    for (; !rs.eof(); rs.moveNext())
        seen.push_back(rs.value(ordinal).isNull() ? QString("null") : rs.value(ordinal).toString());
    return seen;
}

// Takes the recordset by value, so a const one can be passed again for the next criterion. The
// walk starts where the sort leaves the cursor, so a sort that did not move to the first record
// would give a short list.
std::vector<QString> sorted(fq::Recordset rs, const QString& criterion, int ordinal)
{
    rs.sort(criterion);
    return walk(rs, ordinal);
}

TEST(Recordset, FieldsByOrdinalFromTheDemoDatabase)
{
    auto connection = fq::Connection::open(fqtest::demoConnection());
    const fq::Recordset rs = connection->openRecordset("select customer_id, name, email, notes, active, joined_on, credit from customers");
    ASSERT_EQ(7, rs.fieldCount());
    const Field expected[] = {
        {"customer_id", fq::adInteger, 4},
        {"name", fq::adVarWChar, 50},
        {"email", fq::adVarWChar, 100},
        {"notes", fq::adLongVarWChar, 1073741823},
        {"active", fq::adBoolean, 2},
        {"joined_on", fq::adDBDate, 6},
        {"credit", fq::adNumeric, 19},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(expected[i].name, rs.field(i).name);
        EXPECT_EQ(expected[i].type, rs.field(i).type) << i;
        EXPECT_EQ(expected[i].definedSize, rs.field(i).definedSize) << i;
    }
    // Field names are matched without regard to case. An unknown name gives -1, while an ordinal
    // outside 0 to 6 raises, so a caller has to test the index before passing it on.
    EXPECT_EQ(3, rs.fieldIndex("NOTES"));
    EXPECT_EQ(-1, rs.fieldIndex("nothing"));
    EXPECT_THROW(rs.field(7), fq::Error);
    EXPECT_THROW(rs.field(-1), fq::Error);
    EXPECT_EQ("select customer_id, name, email, notes, active, joined_on, credit from customers", rs.source());
    EXPECT_EQ(6, rs.recordCount());
}

TEST(Recordset, NullIsDistinctFromEmptyText)
{
    auto connection = fq::Connection::open(fqtest::demoConnection());
    // The order by makes positions agree with customer ids, which the positions set below depend
    // on; the check that the id is 4 at position 4 confirms it.
    fq::Recordset rs = connection->openRecordset("select customer_id, notes from customers order by customer_id");
    rs.setAbsolutePosition(2);  // Bruno: notes NULL
    EXPECT_TRUE(rs.value(1).isNull());
    rs.setAbsolutePosition(4);  // Dmitri: notes ''
    EXPECT_FALSE(rs.value(1).isNull());
    EXPECT_EQ(QString(""), rs.value(1).toString());
    EXPECT_EQ(qint64(4), rs.value(0).toLongLong());
    rs.setAbsolutePosition(5);
    EXPECT_EQ(QString::fromUtf8("Ships to Lyon."), rs.value(1).toString());
}

// With no rows, BOF and EOF hold together and the position is -1. Moving to the first or last
// record is allowed and changes nothing, but a relative move, a read, a bookmark or position 1
// raises.
TEST(Recordset, AnEmptySetIsBothBofAndEof)
{
    fq::Recordset rs = letters(0);
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(0, rs.recordCount());
    EXPECT_EQ(-1, rs.absolutePosition());
    EXPECT_THROW(rs.value(0), fq::Error);
    EXPECT_THROW(rs.bookmark(), fq::Error);
    EXPECT_THROW(rs.moveNext(), fq::Error);
    rs.moveFirst();
    EXPECT_TRUE(rs.eof());
    rs.moveLast();
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.setAbsolutePosition(1), fq::Error);
}

TEST(Recordset, MovesThroughANonEmptySet)
{
    fq::Recordset rs = letters(3);
    EXPECT_FALSE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(1, rs.absolutePosition());
    // The walk takes the cursor past the last record. EOF is a place of its own: the position is
    // -1, a further moveNext raises, yet movePrevious steps back onto record 3. BOF mirrors this
    // at the other end.
    EXPECT_EQ((std::vector<QString>{"1", "2", "3"}), walk(rs));
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(-1, rs.absolutePosition());
    EXPECT_THROW(rs.moveNext(), fq::Error);
    EXPECT_THROW(rs.value(0), fq::Error);

    rs.movePrevious();
    EXPECT_EQ(3, rs.absolutePosition());
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(-1, rs.absolutePosition());
    EXPECT_THROW(rs.movePrevious(), fq::Error);
    rs.moveNext();
    EXPECT_EQ(1, rs.absolutePosition());

    rs.moveLast();
    EXPECT_EQ(3, rs.absolutePosition());
    EXPECT_EQ("c", rs.value(1).toString());
    rs.setAbsolutePosition(2);
    EXPECT_EQ("b", rs.value(1).toString());
    // Positions run from 1 to the record count. A position out of range raises before the cursor
    // moves, so the record at 2 is still current afterwards.
    EXPECT_THROW(rs.setAbsolutePosition(4), fq::Error);
    EXPECT_THROW(rs.setAbsolutePosition(0), fq::Error);
    EXPECT_EQ(2, rs.absolutePosition());
}

TEST(Recordset, ABookmarkReturnsToItsRecord)
{
    fq::Recordset rs = letters(5);
    rs.setAbsolutePosition(4);
    const fq::Recordset::Bookmark mark = rs.bookmark();
    rs.moveFirst();
    rs.setBookmark(mark);
    EXPECT_EQ("d", rs.value(1).toString());
    EXPECT_EQ(4, rs.absolutePosition());

    // A bookmark names a record, not a position: it survives a sort.
    rs.sort("n DESC");
    // Sorted by n descending the rows run 5, 4, 3, 2, 1, so the marked record d, with n = 4, has
    // gone from position 4 to position 2.
    rs.setBookmark(mark);
    EXPECT_EQ("d", rs.value(1).toString());
    EXPECT_EQ(2, rs.absolutePosition());

    // A bookmark that names no row raises and leaves the current record as it was, which the read
    // of d after the two failures shows.
    EXPECT_THROW(rs.setBookmark(99), fq::Error);
    EXPECT_THROW(rs.setBookmark(-1), fq::Error);
    EXPECT_EQ("d", rs.value(1).toString());
    rs.moveLast();
    rs.moveNext();
    EXPECT_THROW(rs.bookmark(), fq::Error);  // no current record at EOF
}

TEST(Recordset, AClonesMovesAreItsOwn)
{
    fq::Recordset rs = letters(4);
    rs.setAbsolutePosition(2);
    // A clone starts on the record its original is on, here the second, and from then on neither
    // cursor follows the other.
    fq::Recordset clone = rs.clone();
    EXPECT_EQ(2, clone.absolutePosition());
    EXPECT_EQ("b", clone.value(1).toString());

    clone.moveLast();
    EXPECT_EQ(2, rs.absolutePosition());
    rs.moveFirst();
    EXPECT_EQ(4, clone.absolutePosition());
    EXPECT_EQ(std::vector<QString>({"1", "2", "3", "4"}), walk(rs));
    EXPECT_EQ(4, clone.absolutePosition());

    // A bookmark of one cursor is good on the other.
    clone.setAbsolutePosition(3);
    rs.setBookmark(clone.bookmark());
    EXPECT_EQ("c", rs.value(1).toString());

    // Closing one leaves the other open.
    rs.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_THROW(rs.fieldCount(), fq::Error);
    EXPECT_EQ("c", clone.value(1).toString());
    EXPECT_EQ(4, clone.recordCount());
}

// A default-constructed recordset is closed. Even the questions that an empty set answers, such as
// eof and recordCount, raise here, so isOpen is the one to ask first.
TEST(Recordset, AClosedRecordsetRaises)
{
    fq::Recordset rs;
    EXPECT_FALSE(rs.isOpen());
    EXPECT_THROW(rs.fieldCount(), fq::Error);
    EXPECT_THROW(rs.recordCount(), fq::Error);
    EXPECT_THROW(rs.eof(), fq::Error);
    EXPECT_THROW(rs.moveFirst(), fq::Error);
    EXPECT_THROW(rs.source(), fq::Error);
    EXPECT_THROW(rs.clone(), fq::Error);
}

// Rows chosen so that a wrong comparison shows. Prices are numbers held as text, dates come in two
// notations, and row 4 is null in every column that can be sorted except id and team. Team has
// repeated values, to show what happens to ties.
fq::Recordset sortable()
{
    const std::vector<Field> fields = {
        {"id", fq::adInteger, 4},
        {"amount", fq::adInteger, 4},
        {"price", fq::adNumeric, 19},
        {"day", fq::adDBTimeStamp, 16},
        {"name", fq::adVarWChar, 20},
        {"team", fq::adVarWChar, 20},
    };
    std::vector<std::vector<Value>> rows = {
        {qint64(1), qint64(10), "10.5", "2024-12-01 00:00:00", "banana", "red"},
        {qint64(2), qint64(9), "9", "2024/06/01", "Apple", "blue"},
        {qint64(3), qint64(100), "100", "2023-12-31 23:59:59", "cherry", "red"},
        {qint64(4), Value(), Value(), Value(), Value(), "blue"},
        {qint64(5), qint64(-3), "-3.25", "2024-06-01 12:00:00", "apple pie", "red"},
    };
    return fq::Recordset(fields, rows, "select * from [t]");
}

TEST(Recordset, SortOrdersNumbersAsNumbersDatesAsDatesAndTextByCollation)
{
    struct Case {
        const char* criterion;
        std::vector<QString> ids;
    };
    // Nulls come first ascending and last descending. As text, 100 would sort before 9, and
    // 2024/06/01 after 2024-12-01 because a slash follows a hyphen; the expected ids need real
    // number and date comparison. Ties keep the fetched order in both directions, so team DESC
    // gives 1, 3, 5, 2, 4 and not the reverse of team ASC.
    const Case cases[] = {
        {"amount ASC", {"4", "5", "2", "1", "3"}},
        {"amount DESC", {"3", "1", "2", "5", "4"}},
        {"price ASC", {"4", "5", "2", "1", "3"}},  // numbers held as text
        {"day ASC", {"4", "3", "2", "5", "1"}},
        {"day DESC", {"1", "5", "2", "3", "4"}},
        {"name ASC", {"4", "2", "5", "1", "3"}},  // Apple before apple pie before banana
        {"name DESC", {"3", "1", "5", "2", "4"}},
        {"[name] asc", {"4", "2", "5", "1", "3"}},
        {"AMOUNT", {"4", "5", "2", "1", "3"}},
        // stable: equal keys keep the order they had
        {"team ASC", {"2", "4", "1", "3", "5"}},
        {"team DESC", {"1", "3", "5", "2", "4"}},
    };
    // A fresh set for each criterion, so that ties are settled by the fetched order and not by
    // what an earlier sort left.
    for (const Case& c : cases)
        EXPECT_EQ(c.ids, sorted(sortable(), c.criterion, 0)) << c.criterion;
}

// A text column may hold numbers, and a sort reads them as numbers, before
// every text; text that looks like a number stays text there.
TEST(Recordset, SortReadsEachStoredCellAsItsColumnsTypeSays)
{
    const std::vector<std::vector<Value>> rows = {
        {qint64(1), "abc", qint64(10)},       {qint64(2), qint64(10), "9"},
        {qint64(3), Value(), 2.5},            {qint64(4), "9", Value()},
        {qint64(5), 9.5, "-1"},               {qint64(6), QByteArray("b"), QByteArray("7")},
    };
    const fq::Recordset rs({{"id", fq::adInteger, 4}, {"label", fq::adVarWChar, 20}, {"size", fq::adDouble, 8}},
                           rows, "select * from t");
    // In the text column the null comes first, then the numbers 9.5 and 10 by value, then the
    // texts 9 and abc, then the bytes b. The text 9 therefore follows the number 10.
    EXPECT_EQ(sorted(rs, "label ASC", 0), std::vector<QString>({"3", "5", "2", "4", "1", "6"}));
    EXPECT_EQ(sorted(rs, "label DESC", 0), std::vector<QString>({"6", "1", "4", "2", "5", "3"}));
    // In the number column text and bytes are read as numbers too: null, -1, 2.5, the bytes 7, the
    // text 9, then 10. The same kinds of cell thus order differently from the label column.
    EXPECT_EQ(sorted(rs, "size ASC", 0), std::vector<QString>({"4", "5", "3", "6", "2", "1"}));
}

TEST(Recordset, SortMovesToTheFirstRecordAndEmptyTextRestoresTheFetchedOrder)
{
    fq::Recordset rs = sortable();
    rs.setAbsolutePosition(3);
    rs.sort("amount DESC");
    EXPECT_EQ(1, rs.absolutePosition());
    EXPECT_EQ("amount DESC", rs.sortCriterion());
    rs.sort("");
    // The walk begins at the current record, so getting all five ids also shows that clearing the
    // sort puts the cursor on the first record. Had it stayed with the record that was current, id
    // 3, the list would start there.
    EXPECT_EQ(std::vector<QString>({"1", "2", "3", "4", "5"}), walk(rs));
}

TEST(Recordset, SortingAnUnknownFieldIsAnError)
{
    fq::Recordset rs = sortable();
    rs.sort("name ASC");
    // A criterion is checked before anything is replaced: an unknown field, or a direction with no
    // field, raises with the old order, its text and the cursor intact. Id 4 is still current
    // because its null name sorts first.
    EXPECT_THROW(rs.sort("surname ASC"), fq::Error);
    EXPECT_THROW(rs.sort("ASC"), fq::Error);
    EXPECT_EQ("name ASC", rs.sortCriterion());  // the old order stays
    EXPECT_EQ("4", rs.value(0).toString());
}

// The order belongs to the cursor, not to the rows it shares with its clone, so one view can be
// sorted without disturbing another.
TEST(Recordset, SortingOneCursorLeavesItsCloneInTheFetchedOrder)
{
    fq::Recordset rs = sortable();
    fq::Recordset clone = rs.clone();
    rs.sort("amount DESC");
    clone.moveFirst();
    EXPECT_EQ(std::vector<QString>({"1", "2", "3", "4", "5"}), walk(clone));
}

fq::Recordset names(const std::vector<QString>& list)
{
    std::vector<std::vector<Value>> rows;
    for (const QString& name : list)
        rows.push_back({name});
    return fq::Recordset({{"name", fq::adVarWChar, 20}}, rows, "select name from t");
}

TEST(Recordset, SortsTextInTheLocalesCollation)
{
    const std::vector<QString> people = {"Émilie", "zoe", "Zoe", "apple", "Érable", "Eve"};
    // Accented letters sort with their base letter, so Émilie, Érable and Eve are ordered by m, r
    // and v. The names zoe and Zoe tie: they keep their order in the list even under name DESC,
    // where zoe still comes first.
    const std::vector<QString> byLetter = {"apple", "Émilie", "Érable", "Eve", "zoe", "Zoe"};
    const std::vector<QString> oe = {"Zebra", "Öl", "Oma"};
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    struct Case {
        QLocale locale;
        const char* criterion;
        std::vector<QString> names;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        // C and POSIX choose no language: Unicode's default order
        {QLocale::c(), "name ASC", people, byLetter},
        {QLocale::c(), "name DESC", people, {"zoe", "Zoe", "Eve", "Érable", "Émilie", "apple"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), "name ASC", people, byLetter},
        {german, "name ASC", people, byLetter},
        // the locale's own rules: ö is an o in German, a letter after z in Swedish
        {QLocale::c(), "name ASC", oe, {"Öl", "Oma", "Zebra"}},
        {german, "name ASC", oe, {"Öl", "Oma", "Zebra"}},
        {swedish, "name ASC", oe, {"Oma", "Zebra", "Öl"}},
    };
    for (const Case& c : cases) {
        fq::Recordset rs = names(c.names);
        rs.sort(c.criterion, c.locale);
        EXPECT_EQ(c.expected, walk(rs)) << c.locale.name().toStdString() << " " << c.criterion;
    }

    // Without a locale the sort takes the program's.
    for (const QLocale& locale : {QLocale::c(), swedish}) {
        const fqtest::DefaultLocale current(locale);
        fq::Recordset rs = names(oe);
        rs.sort("name ASC");
        fq::Recordset expected = names(oe);
        expected.sort("name ASC", locale);
        EXPECT_EQ(walk(expected), walk(rs)) << locale.name().toStdString();
    }
}

// Makes the 100,000-row database once for the suite, since building it for each test would be
// slow. The tests share the file, so they must only read from it. Ids run from 1 without gaps and
// amount is half the id, which lets a test work out any row's values.
class LargeFetch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        path = folder->path() + "/large.db";
        fqtest::makeSqliteFile(path,
            "create table big (id integer primary key, label varchar(20), amount real);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)"
            " insert into big select i, 'row ' || i, i * 0.5 from n;");
    }
    static void TearDownTestSuite()
    {
        // The folder object owns the directory on disk, and deleting it removes the database, so
        // connections to it must be gone by then. The tests hold theirs in local variables.
        delete folder;
        folder = nullptr;
    }
    static inline QTemporaryDir* folder = nullptr;
    static inline QString path;
};

TEST_F(LargeFetch, RecordCountIsExactAndACloneWalksEveryRow)
{
    auto connection = fq::Connection::open(fqtest::sqliteConnection(path));
    // The callback may run on the fetching thread, hence the atomics. They are declared before the
    // recordset and so outlive it, which the references captured by the callback need. The -1
    // cannot be taken for a reported total.
    std::atomic<qint64> reportedTotal = -1;
    std::atomic<int> finishedCalls = 0;
    fq::Recordset rs = connection->openRecordset("select id, label, amount from big", [&](qint64 rows, bool finished) {
        if (finished) {
            reportedTotal = rows;
            ++finishedCalls;
        }
    });
    EXPECT_EQ(1, rs.value(0).toLongLong());  // the first row is there without waiting for the rest
    fq::Recordset clone = rs.clone();
    qint64 count = 0;
    qint64 sum = 0;
    // The walk may catch up with the fetch; moveNext then has to wait for more rows and not report
    // EOF early, or the count would fall short.
    for (clone.moveFirst(); !clone.eof(); clone.moveNext()) {
        ++count;
        sum += clone.value(0).toLongLong();
    }
    EXPECT_EQ(100000, count);
    // The sum, 5000050000, catches a row read twice in place of another, which the count alone
    // would let through.
    EXPECT_EQ(qint64(100000) * 100001 / 2, sum);
    EXPECT_EQ(100000, rs.recordCount());
    EXPECT_TRUE(rs.fetchFinished());
    EXPECT_EQ(100000, reportedTotal.load());
    EXPECT_EQ(1, finishedCalls.load());
    EXPECT_EQ(1, rs.absolutePosition());  // walking the clone did not move the original
    rs.moveLast();
    EXPECT_EQ("row 100000", rs.value(1).toString());
    EXPECT_DOUBLE_EQ(50000.0, rs.value(2).toDouble());

    rs.moveFirst();
    rs.find("id = 99999");
    EXPECT_EQ(99999, rs.absolutePosition()) << "find starts at the current record";
    // Find looks at the current record first, so without going back to the start the second search
    // would match at once on the row the first one found.
    rs.moveFirst();
    rs.find("label = 'row 99999'");
    EXPECT_EQ(99999, rs.absolutePosition());
    rs.sort("amount DESC");
    EXPECT_EQ(100000, rs.value(0).toLongLong());
}

TEST_F(LargeFetch, AFetchThatFailsPartWayKeepsTheRowsBeforeTheError)
{
    auto connection = fq::Connection::open(fqtest::sqliteConnection(path));
    // abs() of the smallest integer is an overflow error, here on row 5000.
    fq::Recordset rs = connection->openRecordset("select id, abs(-9223372036854775807 + 4999 - id) from big");
    // For id 4999 the argument is -9223372036854775807, which abs can negate; for id 5000 it is
    // one less, which has no positive counterpart in 64 bits. So 4999 rows arrive before the
    // error. The rows stay readable in number through rowsFetched, while recordCount raises
    // because no full count exists.
    EXPECT_THROW(rs.waitForFetch(), fq::Error);
    EXPECT_TRUE(rs.fetchError().contains("integer overflow")) << rs.fetchError().toStdString();
    EXPECT_EQ(4999, rs.rowsFetched());
    EXPECT_THROW(rs.recordCount(), fq::Error);
}

TEST_F(LargeFetch, AStoppedFetchKeepsItsRowsAndSaysTheCountIsPartial)
{
    auto connection = fq::Connection::open(fqtest::sqliteConnection(path));
    // Endless: only a stop ends this fetch.
    fq::Recordset rs = connection->openRecordset(
        "with recursive n(i) as (select 1 union all select i + 1 from n) select i from n");
    fq::Recordset clone = rs.clone();
    // Waits until the fetch is well under way before stopping it. The result is the number of rows
    // fetched so far, which may be more than was asked for.
    ASSERT_GT(clone.waitForRows(5000), 5000);
    // The clone and the original share one fetch, so a stop through either ends it for both. If it
    // did not reach the original, the wait on the next line would never return.
    clone.stopFetch();
    rs.waitForFetch();  // ends, and raises nothing: a stop is no failure
    EXPECT_TRUE(rs.fetchFinished());
    EXPECT_TRUE(rs.fetchStopped());
    EXPECT_TRUE(rs.fetchError().isEmpty());
    const qint64 kept = rs.rowsFetched();
    EXPECT_GT(kept, 5000);
    EXPECT_EQ(kept, rs.recordCount());
    rs.moveLast();
    // The query counts up from 1, so the last value equals the number of rows kept only if none is
    // missing.
    EXPECT_EQ(kept, rs.value(0).toLongLong()) << "the rows kept run unbroken to the last";
    rs.sort("i DESC");
    EXPECT_EQ(kept, rs.value(0).toLongLong());
}

// A script of many small selects opens a recordset a line: one that fits the
// first chunk is whole when it opens, with no thread left to wait for.
TEST_F(LargeFetch, ASmallResultIsWholeWhenItOpens)
{
    auto connection = fq::Connection::open(fqtest::sqliteConnection(path));
    std::atomic<int> finishedCalls = 0;
    fq::Recordset small = connection->openRecordset("select id from big where id <= 3", [&](qint64 rows, bool finished) {
        if (finished && rows == 3)
            ++finishedCalls;
    });
    // Asked before any call that would wait, so it shows that the fetch had ended by the time the
    // recordset opened. The finished report, with its total of 3, has been made by then too.
    EXPECT_TRUE(small.fetchFinished());
    EXPECT_EQ(1, finishedCalls.load());
    EXPECT_EQ(3, small.rowsFetched());
    // A large one has its first rows and fetches the rest behind.
    fq::Recordset large = connection->openRecordset("select id from big");
    EXPECT_GT(large.rowsFetched(), 0);
    EXPECT_EQ(100000, large.recordCount());
}

TEST_F(LargeFetch, AStopAfterTheFetchHasEndedChangesNothing)
{
    auto connection = fq::Connection::open(fqtest::sqliteConnection(path));
    fq::Recordset rs = connection->openRecordset("select id from big");
    // Getting the count waits for the whole fetch, so the stop below surely comes too late. It
    // must not mark a complete set as stopped; the same goes for an in-memory set, which has no
    // fetch to stop.
    EXPECT_EQ(100000, rs.recordCount());
    rs.stopFetch();
    EXPECT_FALSE(rs.fetchStopped());
    EXPECT_EQ(100000, rs.waitForRows(100000));
    fq::Recordset inMemory = letters(3);
    inMemory.stopFetch();
    EXPECT_FALSE(inMemory.fetchStopped());
    EXPECT_EQ(3, inMemory.recordCount());
}

} // namespace

// A date column's cells as they come from SQLite: ISO text with and without
// a time or its milliseconds, times alone, other forms, text that is no
// date, numbers and nulls. The sort, in memory and past a small budget, and
// the pick of its first rows order them as the comparison of each cell's
// value does.
TEST(Recordset, SortOfADateColumnOrdersEachCellAsItsValueCompares)
{
    const std::vector<Value> cells = {"2023-11-14 22:13:21",
                                      "2023-11-14T22:13:21",
                                      "2023-11-14",
                                      "2023-11-14 22:13",
                                      "2023-11-14 22:13:21.123",
                                      "2023-11-14T22:13:21.5",
                                      "2023-11-14T22:13:21Z",
                                      "2023-11-14T22:13:21+02:00",
                                      "22:13:21",
                                      "2024/06/01",
                                      "2024/06/01 10:15:00",
                                      " 2023-11-14 ",
                                      "2023-02-30",
                                      "not a date",
                                      "",
                                      "1969-12-31 23:59:59",
                                      "0001-01-01",
                                      "9999-12-31 23:59:59.999",
                                      Value(),
                                      qint64(1700000000),
                                      45000.5,
                                      -1.5e-07,
                                      qint64(-5),
                                      QByteArray("2023-11-14"),
                                      "1700000000",
                                      "2023-11-14 24:00:00"};
    std::vector<std::vector<Value>> rows;
    for (int copy = 0; copy < 60; ++copy) {
        // There are 26 cells, and 7 shares no factor with 26, so each copy holds every cell once,
        // in the order 0, 7, 14, 21, 2 and so on; the copy number shifts the start. The 1,560 rows
        // thus hold every cell 60 times, scattered, which gives many ties. The id is the row's
        // index plus 1.
        for (std::size_t i = 0; i < cells.size(); ++i)
            rows.push_back({qint64(rows.size() + 1), cells[(i * 7 + static_cast<std::size_t>(copy)) % cells.size()]});
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const fq::LocaleRules rules(english);
    std::vector<qint64> expected(rows.size());
    std::vector<fq::PlainSortKey> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        expected[i] = static_cast<qint64>(i);
        keys.push_back(fq::plainSortKey(rows[i][1], fq::adDBTimeStamp));
    }
    // The reference order: row indexes sorted by keys made one at a time from the values. It has
    // to be a stable sort, because ties must stay in fetched order as they do in the recordset.
    // The keys are never moved, so an index finds its own key throughout.
    std::stable_sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
        return fq::comparePlainSortKeys(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], rules)
            < 0;
    });
    std::vector<QString> ids;
    for (const qint64 row : expected)
        ids.push_back(QString::number(row + 1));

    const fq::Recordset rs({{"id", fq::adInteger, 4}, {"created", fq::adDBTimeStamp, 16}}, rows, "select * from t");
    // The pick returns row indexes from 0, not ids. As equal cells come in groups of at least 60,
    // the first 50 are all ties, so this also checks that the pick settles ties by fetched order.
    const std::vector<qint64> first = rs.firstSortedRows("created ASC", 50, english);
    EXPECT_EQ(first, std::vector<qint64>(expected.begin(), expected.begin() + 50));
    // The first budget has ample room. The second, 4,096 bytes, is less than the order alone
    // takes: 1,560 rows at 8 bytes each are 12,480.
    for (const qint64 budget : {qint64(256) << 20, qint64(4096)}) {
        fq::setRecordsetLimits({budget, {}});
        fq::Recordset sorting = rs.clone();
        sorting.sort("created ASC", english);
        // The limits apply to the whole program, so they are put back as soon as the sort is done,
        // before a check can fail and before other tests run.
        fq::setRecordsetLimits({});
        EXPECT_EQ(ids, walk(sorting)) << budget;
    }
}
