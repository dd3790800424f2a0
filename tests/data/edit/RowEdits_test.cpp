/*
 * Checks that edits made to fetched rows are collected, saved to the database and brought back
 * into the rows. Most cases run on a fresh SQLite file, once over the embedded backend and once
 * over ODBC. A grid is opened on a select, a RowEdits built on its edit target records changes by
 * stored row and column, saveRowEdits() writes them over the edit connection, and applySavedRows()
 * fits the outcome into the Recordset. That order matters: the apply needs both what the save
 * returned and the edits it came from. The last cases need no database and cover the pending
 * changes, a message and the reading of typed text.
 */
#include "data/edit/RowEdits.h"

#include "common/Error.h"
#include "data/compare/LocaleRules.h"
#include "data/connection/Connection.h"
#include "support/EditTests.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fq;

namespace {

// The embedded backend and the SQLite ODBC driver, on the same kind of file.
struct SqlitePath {
    // Ends up as the last part of the test's name, so it must be unique among the paths and hold
    // only letters, digits and underscores.
    const char* name;
    // A function rather than a finished string, since the file's path is known only once SetUp()
    // has a temporary directory.
    QString (*connection)(const QString& path);
};
// GoogleTest finds this by argument lookup; without it a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const SqlitePath& path, std::ostream* os) { *os << path.name; }

// GoogleTest builds a new fixture for each test and each path, so no case sees rows another one
// wrote.
class SqliteEdits : public ::testing::TestWithParam<SqlitePath> {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so no test goes on to write to
        // a path that has no directory.
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("edits.db");
        fqtest::makeSqliteFile(db, "");
        path.connectionString = GetParam().connection(db);
        path.dialect = fqtest::EditDialect::SQLite;
    }
    // Removes the directory when the fixture goes. The connections are locals of the test bodies
    // and so are closed before that.
    QTemporaryDir dir;
    QString db;
    fqtest::EditPath path;
};

TEST_P(SqliteEdits, ChangesSave) { fqtest::expectChangesSave(path); }
TEST_P(SqliteEdits, ConflictsAreReported) { fqtest::expectConflictsReported(path); }
// The expected words are SQLite's own for a broken unique constraint, and are handed in because
// each database words this differently.
TEST_P(SqliteEdits, AFailingSaveRollsBack) { fqtest::expectAFailingSaveRollsBack(path, "UNIQUE constraint failed"); }
TEST_P(SqliteEdits, ReadOnlySourcesSayWhy) { fqtest::expectReadOnlySourcesSayWhy(path); }
TEST_P(SqliteEdits, QuotedNamesSave) { fqtest::expectQuotedNamesSave(path); }
TEST_P(SqliteEdits, ValuesAreExact) { fqtest::expectValuesExact(path); }

// A table without a key is edited through its rowid: of two rows alike,
// one is changed and one deleted.
TEST_P(SqliteEdits, ATableWithoutAKeyGoesByRowid)
{
    fqtest::makeEditTables(path);
    // A connection apart from the grid's sees only what the save has committed, not what a
    // transaction still holds.
    auto check = Connection::open(path.connectionString);
    fqtest::EditedGrid grid;
    fqtest::openGrid(grid, path.connectionString, "select * from nokey");
    ASSERT_TRUE(grid.editability.editable()) << grid.editability.reason.toStdString();
    // Rows that are alike in every column cannot be told apart by their values: a condition on a
    // and b would hit both. Only the rowid names one of them.
    EXPECT_TRUE(grid.editability.target->byRowid);
    RowEdits edits(*grid.editability.target);
    // Row 0 gets a new b and its twin, row 1, is deleted. The table must then hold 1|changed and
    // the untouched 2|y, and the grid two records out of three.
    edits.setValue(grid.rows(), 0, 1, Value(QString("changed")));
    edits.deleteRows(grid.rows(), {1});
    const SavedRows saved = saveRowEdits(*grid.editConnection, edits);
    applySavedRows(grid.rows(), saved, edits);
    EXPECT_EQ((QStringList{"1|changed", "2|y"}), fqtest::rowsAsText(*check, "select a, b from nokey order by a"));
    EXPECT_EQ(2, grid.rows().recordCount());
}

// Text SQLite keeps as it was given: with a NUL, and bytes that are no
// UTF-8. Its row is matched on them, so a change beside them saves.
TEST_P(SqliteEdits, TextWithANulOrNoUtf8IsMatchedAsStored)
{
    // char(0) puts a NUL between a and b, and the cast takes the bytes FF 41 FE as text without
    // checking them; FF and FE occur in no valid UTF-8.
    fqtest::makeSqliteFile(db,
                           "create table t (id integer primary key, s text, note text);"
                           "insert into t values (1, 'a' || char(0) || 'b', 'x'),"
                           " (2, cast(x'ff41fe' as text), 'y');");
    fqtest::EditedGrid grid;
    fqtest::openGrid(grid, path.connectionString, "select * from t");
    ASSERT_TRUE(grid.editability.editable()) << grid.editability.reason.toStdString();
    RowEdits edits(*grid.editability.target);
    // The select has no order, so each row is looked up by its id in column 0. Only column 2, the
    // note, is changed; s keeps the value it was read with.
    edits.setValue(grid.rows(), grid.rowWhere(0, "1"), 2, Value(QString("x2")));
    edits.setValue(grid.rows(), grid.rowWhere(0, "2"), 2, Value(QString("y2")));
    ASSERT_NO_THROW(saveRowEdits(*grid.editConnection, edits));
    auto check = Connection::open(fqtest::sqliteConnection(db));
    // hex() shows the stored bytes themselves: a, NUL, b gives 610062. Reading s as text could
    // hide a NUL or a replaced byte.
    EXPECT_EQ((QStringList{"1|610062|x2", "2|FF41FE|y2"}),
              fqtest::rowsAsText(*check, "select id, hex(s), note from t order by id"));
}

// After a save the grid keeps its sort and its filter; a changed row keeps
// its place, a new one comes last, a deleted one is gone, and stays gone
// from a later sort and filter.
TEST_P(SqliteEdits, TheSortAndTheFilterStay)
{
    fqtest::makeEditTables(path);
    fqtest::EditedGrid grid;
    fqtest::openGrid(grid, path.connectionString, "select * from people");
    ASSERT_TRUE(grid.editability.editable());
    Recordset& rows = grid.rows();
    rows.sort("name DESC");
    // Reads by shown position, so the list follows the sort and filter in force at the time of the
    // call.
    const auto names = [&] {
        QStringList shown;
        for (qint64 p = 0; p < rows.recordCount(); ++p)
            shown << rows.valueAt(p, 1).toString();
        return shown;
    };
    ASSERT_EQ((QStringList{"Di", "Cy", "Bob", "Ann"}), names());
    RowEdits edits(*grid.editability.target);
    // Edits are keyed by stored row, which a sort does not move, so the shown position has to be
    // translated first. Under name DESC position 0 is Di.
    edits.setValue(rows, rows.storedRowAt(0), 1, Value(QString("Aaron"))); // Di, now first of none
    edits.deleteRows(rows, {rows.storedRowAt(1)});                         // Cy
    edits.setNewValue(edits.addRow(), 1, Value(QString("Zed")));
    // Positions count from 1: Di, Cy, Bob. Once Cy is gone Bob is second, and must still be the
    // current record.
    rows.setAbsolutePosition(3); // Bob stays current
    applySavedRows(rows, saveRowEdits(*grid.editConnection, edits), edits);
    // Aaron keeps Di's first place although DESC would put him last: the apply does not sort
    // again. The next sort() below does, and uses the new name.
    EXPECT_EQ((QStringList{"Aaron", "Bob", "Ann", "Zed"}), names());
    EXPECT_EQ("name DESC", rows.sortCriterion());
    EXPECT_EQ("Bob", rows.value(1).toString());
    rows.sort("name ASC");
    EXPECT_EQ((QStringList{"Aaron", "Ann", "Bob", "Zed"}), names());
    rows.sort("");
    // With no sort the stored order shows: Ann, Bob, then Aaron in the row that was Di's, and Zed
    // at the end. Cy's row has left the store, not just the view.
    EXPECT_EQ((QStringList{"Ann", "Bob", "Aaron", "Zed"}), names());

    // Filtered: the rows kept stay, and a new one is shown too.
    rows.filter(4, Value(QString("none")));
    // Zed was added without a value in column 4, yet the filter on it finds him, so the value the
    // database filled in has been read back into the new row.
    EXPECT_EQ((QStringList{"Zed"}), names());
    // After this Zed no longer matches the filter, but stays shown until a filter is set anew. The
    // same RowEdits is used again, so the first apply must have emptied it, or Zed would be
    // inserted twice.
    edits.setValue(rows, rows.storedRowAt(0), 4, Value(QString("changed")));
    edits.setNewValue(edits.addRow(), 1, Value(QString("Yan")));
    applySavedRows(rows, saveRowEdits(*grid.editConnection, edits), edits);
    EXPECT_TRUE(rows.filtered());
    EXPECT_EQ((QStringList{"Zed", "Yan"}), names());
    rows.clearFilter();
    EXPECT_EQ((QStringList{"Ann", "Bob", "Aaron", "Zed", "Yan"}), names());
    // A null value as the filter picks the rows whose column 2 is null.
    rows.filter(2, Value());
    EXPECT_EQ((QStringList{"Aaron", "Zed", "Yan"}), names());
}

// A save stopped before it starts, or part way, writes nothing; the
// changes stay, and save later.
TEST_P(SqliteEdits, AStoppedSaveWritesNothing)
{
    fqtest::makeEditTables(path);
    fqtest::EditedGrid grid;
    fqtest::openGrid(grid, path.connectionString, "select * from people");
    RowEdits edits(*grid.editability.target);
    edits.setValue(grid.rows(), 0, 1, Value(QString("Stopped")));
    std::stop_source stop;
    // Requested before the save begins, so the token is already stopped when saveRowEdits() first
    // looks at it.
    stop.request_stop();
    EXPECT_THROW(saveRowEdits(*grid.editConnection, edits, stop.get_token()), Stopped);
    auto check = Connection::open(path.connectionString);
    EXPECT_EQ((QStringList{"Ann"}), fqtest::rowsAsText(*check, "select name from people where id = 1"));
    EXPECT_TRUE(edits.pending());

    // Stopped part way: the row written before the stop is rolled back too.
    edits.setValue(grid.rows(), 1, 1, Value(QString("Stopped too")));
    // A stop_source cannot be reset, so the second attempt needs a new one.
    std::stop_source midway;
    EXPECT_THROW(saveRowEdits(*grid.editConnection, edits, midway.get_token(),
                              [&](qint64 written) {
                                  // Two changes are pending, so at 2 both updates have been sent
                                  // and only the commit is left. The save must therefore look at
                                  // the token once more after its last row.
                                  if (written == 2)
                                      midway.request_stop();
                              }),
                 Stopped);
    EXPECT_EQ((QStringList{"Ann", "Bob"}), fqtest::rowsAsText(*check, "select name from people where id < 3 order by id"));
    // A stopped save leaves the RowEdits as it was, so the save below can write the same two
    // changes without anything being entered again.
    EXPECT_EQ(2, edits.counts().changed);
    applySavedRows(grid.rows(), saveRowEdits(*grid.editConnection, edits), edits);
    EXPECT_EQ((QStringList{"Stopped", "Stopped too"}),
              fqtest::rowsAsText(*check, "select name from people where id < 3 order by id"));
}

// The edit connection is kept for the connection string it was opened on,
// beside the read-only one the rows came from, and goes with a new string.
TEST_P(SqliteEdits, TheEditConnectionIsKeptForItsConnectionString)
{
    fqtest::makeEditTables(path);
    fqtest::EditedGrid grid;
    fqtest::openGrid(grid, path.connectionString, "select * from people");
    EXPECT_EQ(grid.editConnection, grid.control.editConnection());
    // Only the string changes and nothing is opened on it. The edit connection is withheld while
    // the strings differ, not closed: setting the first string again gives the same one back.
    grid.control.connectionString = fqtest::sqliteConnection(dir.filePath("other.db"));
    EXPECT_EQ(nullptr, grid.control.editConnection());
    grid.control.connectionString = path.connectionString;
    EXPECT_EQ(grid.editConnection, grid.control.editConnection());
    // Closing drops the edit connection for good, even though the connection string still matches.
    grid.control.close();
    EXPECT_EQ(nullptr, grid.control.editConnection());
}

// Each test above runs once for each entry, under names such as
// Paths/SqliteEdits.ChangesSave/Odbc.
INSTANTIATE_TEST_SUITE_P(Paths, SqliteEdits,
                         ::testing::Values(SqlitePath{"Native", fqtest::sqliteConnection},
                                           SqlitePath{"Odbc", fqtest::odbcConnection}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pending changes themselves, without a database.
TEST(RowEdits, PendingChangesAreCountedMarkedAndDiscarded)
{
    Recordset rows({{"id", adInteger, 4}, {"name", adVarWChar, 50}},
                   {{qint64(1), QString("a")}, {qint64(2), QString("b")}});
    EditTarget target;
    target.dbmsName = "SQLite";
    target.fields = rows.fields();
    // An index into fields: column 0, the id, identifies a row.
    target.keyFields = {0};
    RowEdits edits(target);
    EXPECT_FALSE(edits.pending());
    edits.setValue(rows, 0, 1, Value(QString("z")));
    EXPECT_TRUE(edits.cellChanged(0, 1));
    EXPECT_EQ(QString("z"), edits.pendingValue(0, 1)->toString());
    edits.setValue(rows, 0, 1, Value(QString("a"))); // back as read: no change
    EXPECT_FALSE(edits.pending());
    // Setting null is a change like any other: pendingValue() then gives a value that is null,
    // which differs from giving none.
    edits.setValue(rows, 1, 1, Value());
    EXPECT_TRUE(edits.pendingValue(1, 1)->isNull());
    // Deleting takes the place of the change made to the row just before, so the row counts as
    // deleted and no longer as changed, and refuses further values.
    edits.deleteRows(rows, {1});
    EXPECT_TRUE(edits.rowDeleted(1));
    EXPECT_FALSE(edits.rowChanged(1));
    EXPECT_THROW(edits.setValue(rows, 1, 1, Value(QString("x"))), Error);
    const int added = edits.addRow();
    // A cell of a new row that has not been set is marked as default, which is not the same as
    // holding null.
    EXPECT_TRUE(edits.newCell(added, 1).isDefault);
    edits.setNewValue(added, 1, Value(QString("new")));
    EXPECT_FALSE(edits.newCell(added, 1).isDefault);
    EXPECT_EQ(1, edits.counts().deleted);
    EXPECT_EQ(1, edits.counts().added);
    // A new row exists only in the edits, so removing it forgets it and leaves no deletion behind.
    // The deletion of stored row 1 stays pending until discard().
    edits.deleteNewRows({added});
    EXPECT_EQ(0, edits.newRowCount());
    edits.discard();
    EXPECT_FALSE(edits.pending());
    // Edits built without a target have no table to add a row to.
    EXPECT_THROW(RowEdits().addRow(), Error);
}

// Noun, verb and pronoun all change with the number: "row was ... it was" for 1, "rows were ...
// they were" for 3.
TEST(RowEdits, TheCountOfRowsChangedElsewhereIsWordedForOneAndMany)
{
    EXPECT_EQ("1 row was changed by someone else since it was read", changedByOthers(1).toStdString());
    EXPECT_EQ("3 rows were changed by someone else since they were read", changedByOthers(3).toStdString());
}

// Typed text read in the field's type, in the database's forms and the
// locale's; what does not read is refused with words for its cell.
struct TypedCase {
    const char* name;
    // The name of the locale whose separators and date order apply: in de_DE the dot groups digits
    // and the comma starts the decimals.
    const char* locale;
    int type;
    const char* typed;
    Value expected; // null: refused
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedValues : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValues, ReadInTheFieldsType)
{
    const TypedCase& c = GetParam();
    const LocaleRules rules{QLocale(QString::fromLatin1(c.locale))};
    Field field{"f", c.type, 20};
    const TypedValue read = readTypedValue(QString::fromUtf8(c.typed), field, rules);
    // A refusal has to repeat what was typed, so the message can be matched to its cell.
    if (c.expected.isNull()) {
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.refusal.contains(QString::fromUtf8(c.typed))) << read.refusal.toStdString();
        return;
    }
    ASSERT_TRUE(read.ok()) << read.refusal.toStdString();
    // Compared apart from the value, so that 42 held as text cannot pass for the integer 42.
    EXPECT_EQ(c.expected.typeId(), read.value->typeId());
    EXPECT_EQ(c.expected, *read.value);
}

// Decimals stay text, as a double cannot hold 12345678901234.5678 exactly. 18446744073709551616 is
// 2^64, too big for a qint64, so it stays text too. In German 1.234 is 1234 and 1.234,5 becomes
// 1234.5. 2024 is a leap year, so February 29 reads and February 30 is refused. A time without
// seconds gets :00, and 0xf is refused for its half byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValues,
    ::testing::Values(
        TypedCase{"Integer", "C", adInteger, "42", Value(qint64(42))},
        TypedCase{"IntegerGerman", "de_DE", adBigInt, "1.234", Value(qint64(1234))},
        TypedCase{"BiggestInteger", "C", adBigInt, "9223372036854775807", Value(qint64(9223372036854775807LL))},
        TypedCase{"PastSixtyFourBits", "C", adBigInt, "18446744073709551616", Value(QString("18446744073709551616"))},
        TypedCase{"IntegerRefused", "C", adInteger, "12x", Value()},
        TypedCase{"EmptyIntegerRefused", "C", adInteger, "", Value()},
        TypedCase{"DecimalExact", "C", adNumeric, "12345678901234.5678", Value(QString("12345678901234.5678"))},
        TypedCase{"DecimalGerman", "de_DE", adDecimal, "1.234,5", Value(QString("1234.5"))},
        TypedCase{"DecimalRefused", "C", adNumeric, "1,2,3", Value()},
        TypedCase{"Double", "C", adDouble, "1e3", Value(1000.0)},
        TypedCase{"DoubleGerman", "de_DE", adDouble, "2,5", Value(2.5)},
        TypedCase{"DateIso", "C", adDBDate, "2024-02-29", Value(QString("2024-02-29"))},
        TypedCase{"DateGerman", "de_DE", adDBDate, "29.02.2024", Value(QString("2024-02-29"))},
        TypedCase{"Timestamp", "C", adDBTimeStamp, "2024-01-31 10:15", Value(QString("2024-01-31 10:15:00"))},
        TypedCase{"DateRefused", "C", adDBDate, "2024-02-30", Value()},
        TypedCase{"Boolean", "C", adBoolean, "true", Value(qint64(1))},
        TypedCase{"Bytes", "C", adVarBinary, "0x00ff", Value(QByteArray("\x00\xff", 2))},
        TypedCase{"BytesRefused", "C", adVarBinary, "0xf", Value()},
        TypedCase{"TextAsTyped", "C", adVarWChar, " a b ", Value(QString(" a b "))}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
