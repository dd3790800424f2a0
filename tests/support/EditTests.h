#pragma once

// Editing a grid's rows, checked alike on every database and every way of
// reaching it: each path gives its connection string, its dialect and a
// prefix for its tables (paths to one server run side by side).

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/edit/RowEdits.h"
#include "data/rows/Recordset.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace fqtest {

enum class EditDialect { SQLite, PostgreSQL, MariaDB };

struct EditPath {
    QString connectionString;
    EditDialect dialect = EditDialect::SQLite;
    QString prefix; // of every table the tests make

    QString q(const QString& name) const
    {
        const QString quote = dialect == EditDialect::MariaDB ? "`" : "\"";
        QString inner = name;
        inner.replace(quote, quote + quote);
        return quote + inner + quote;
    }
    QString table(const QString& name) const { return prefix + name; }
};

// The rows of a record source as the grid holds them, and the edit
// connection beside them.
struct EditedGrid {
    fq::DataControl control;
    std::shared_ptr<fq::Connection> editConnection;
    fq::Editability editability;

    fq::Recordset& rows() { return control.recordset(); }
    // The stored row whose field at ordinal holds value (as text).
    qint64 rowWhere(int ordinal, const QString& value)
    {
        for (qint64 r = 0; r < rows().rowsFetched(); ++r)
            if (rows().fetchedValueAt(r, ordinal).toString() == value)
                return r;
        ADD_FAILURE() << "no row with " << value.toStdString();
        return -1;
    }
};

// Opens the record source as the table picker does (read only), and its
// edit connection, and asks whether it can be edited.
inline void openGrid(EditedGrid& grid, const QString& connectionString, const QString& recordSource)
{
    grid.control.connectionString = connectionString;
    grid.control.recordSource = recordSource;
    grid.control.access = fq::Access::ReadOnly;
    grid.control.refresh();
    grid.rows().waitForFetch();
    grid.editConnection = fq::DataControl::openEditConnection(connectionString);
    grid.control.keepEditConnection(grid.editConnection);
    grid.editability = fq::findEditability(*grid.editConnection, recordSource, grid.rows().fields());
}

// A grid on one of the path's tables, whose rows must take edits.
inline void openEditableGrid(EditedGrid& grid, const EditPath& path, fq::Connection& connection, const QString& table)
{
    openGrid(grid, path.connectionString, connection.recordSourceForTable(path.table(table)));
    ASSERT_TRUE(grid.editability.editable()) << grid.editability.reason.toStdString();
}

// Every row of a statement, each cell as text (NULL as "NULL"), cells
// joined by "|".
inline QStringList rowsAsText(fq::Connection& connection, const QString& statement)
{
    fq::Recordset rows = connection.openRecordset(statement);
    QStringList result;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rows.fieldCount(); ++i)
            cells << (rows.value(i).isNull() ? QString("NULL") : rows.value(i).toString());
        result << cells.join('|');
    }
    return result;
}

inline QString createPeople(const EditPath& path)
{
    const QString t = path.q(path.table("people"));
    switch (path.dialect) {
    case EditDialect::SQLite:
        return "create table " + t
            + " (id integer primary key, name text not null unique, score numeric, "
              "born date, note text default 'none', big integer, ratio real)";
    case EditDialect::PostgreSQL:
        return "create table " + t
            + " (id serial primary key, name text not null unique, score numeric(20, 4), "
              "born date, note text default 'none', big bigint, ratio real)";
    case EditDialect::MariaDB:
        return "create table " + t
            + " (id int auto_increment primary key, name varchar(100) not null unique, "
              "score decimal(20, 4), born date, note varchar(100) default 'none', big bigint, ratio float)";
    }
    return {};
}

// Makes the tables every path's tests read: people (a primary key, a
// unique name, a default), a table without a key, a view, and a table
// whose names need quotes.
inline void makeEditTables(const EditPath& path)
{
    auto connection = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    const QString people = path.q(path.table("people"));
    const QString spaced = path.q(path.table("with space"));
    const QString nokey = path.q(path.table("nokey"));
    const QString view = path.q(path.table("view"));
    for (const QString& statement : {"drop view if exists " + view, "drop table if exists " + people,
                                     "drop table if exists " + spaced, "drop table if exists " + nokey})
        connection->execute(statement);
    connection->execute(createPeople(path));
    connection->execute("insert into " + people
                        + " (id, name, score, born, note, big, ratio) values "
                          "(1, 'Ann', '12345678901234.5678', '2024-02-29', 'first', 9223372036854775807, 0.1), "
                          "(2, 'Bob', '1.5', null, null, -9223372036854775807, null), "
                          "(3, 'Cy', 0, '1999-12-31', 'third', 0, 2.5), "
                          "(4, 'Di', null, null, 'fourth', null, -1e-7)");
    if (path.dialect == EditDialect::PostgreSQL)
        connection->execute("select setval(pg_get_serial_sequence('" + people + "', 'id'), 4)");
    const QString text = path.dialect == EditDialect::MariaDB ? "varchar(50)" : "text";
    connection->execute("create table " + spaced + " (" + path.q("select") + " int primary key, " + path.q("quote\"d")
                        + " " + text + ")");
    connection->execute("insert into " + spaced + " values (1, 'one'), (2, 'two')");
    connection->execute("create table " + nokey + " (a int, b " + text + ")");
    connection->execute("insert into " + nokey + " values (1, 'x'), (1, 'x'), (2, 'y')");
    connection->execute("create view " + view + " as select * from " + people);
}

inline int fieldOf(fq::Recordset& rows, const QString& name)
{
    const int ordinal = rows.fieldIndex(name);
    EXPECT_GE(ordinal, 0) << name.toStdString();
    return ordinal;
}

// Change, NULL, add with defaults, delete: one save, the database holds
// them all, and the grid shows what it stores without fetching again.
inline void expectChangesSave(const EditPath& path)
{
    makeEditTables(path);
    auto check = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    EditedGrid grid;
    ASSERT_NO_FATAL_FAILURE(openEditableGrid(grid, path, *check, "people"));
    const fq::EditTarget& target = *grid.editability.target;
    ASSERT_EQ(std::vector<int>{0}, target.keyFields);
    EXPECT_FALSE(target.byRowid);
    EXPECT_TRUE(target.defaults[4].contains("none")) << target.defaults[4].toStdString();

    fq::Recordset& rows = grid.rows();
    const int name = fieldOf(rows, "name");
    const int score = fieldOf(rows, "score");
    const int note = fieldOf(rows, "note");
    const int born = fieldOf(rows, "born");
    fq::RowEdits edits(target);
    const qint64 ann = grid.rowWhere(0, "1");
    const qint64 bob = grid.rowWhere(0, "2");
    const qint64 cy = grid.rowWhere(0, "3");
    edits.setValue(rows, ann, name, fq::Value(QString("Ann Changed")));
    edits.setValue(rows, ann, score, fq::Value(QString("98765432109876.5432")));
    edits.setValue(rows, bob, note, fq::Value());
    edits.setValue(rows, bob, born, fq::Value(QString("2000-01-02")));
    edits.deleteRows(rows, {cy});
    const int added = edits.addRow();
    edits.setNewValue(added, name, fq::Value(QString("Eve")));
    EXPECT_EQ(2, edits.counts().changed);
    EXPECT_EQ(1, edits.counts().added);
    EXPECT_EQ(1, edits.counts().deleted);
    EXPECT_TRUE(edits.cellChanged(ann, name));
    EXPECT_FALSE(edits.cellChanged(ann, note));
    EXPECT_TRUE(edits.rowDeleted(cy));

    const fq::SavedRows saved = fq::saveRowEdits(*grid.editConnection, edits);
    fq::applySavedRows(rows, saved, edits);
    EXPECT_FALSE(edits.pending());

    const QString people = path.q(path.table("people"));
    const QStringList stored = rowsAsText(*check, "select id, name, score, note, born from " + people + " order by id");
    ASSERT_EQ(4, stored.size()) << stored.join("\n").toStdString();
    // SQLite's numeric column keeps a decimal past a double's digits as the nearest double.
    const QString decimal = path.dialect == EditDialect::SQLite ? "98765432109876.55" : "98765432109876.5432";
    EXPECT_TRUE(stored[0].startsWith("1|Ann Changed|" + decimal + "|first")) << stored[0].toStdString();
    EXPECT_TRUE(stored[1].startsWith("2|Bob|1.5")) << stored[1].toStdString();
    EXPECT_TRUE(stored[1].contains("|NULL|2000-01-02")) << stored[1].toStdString();
    EXPECT_TRUE(stored[2].startsWith("4|Di|")) << stored[2].toStdString();
    EXPECT_TRUE(stored[3].startsWith("5|Eve|NULL|none")) << stored[3].toStdString();

    // The grid: the changed rows as stored, the new one with its default and
    // its key, the deleted one gone.
    ASSERT_EQ(4, rows.recordCount());
    QStringList shown;
    for (qint64 p = 0; p < rows.recordCount(); ++p)
        shown << rows.valueAt(p, 0).toString() + "|" + rows.valueAt(p, name).toString() + "|"
                + (rows.valueAt(p, note).isNull() ? QString("NULL") : rows.valueAt(p, note).toString());
    EXPECT_EQ((QStringList{"1|Ann Changed|first", "2|Bob|NULL", "4|Di|fourth", "5|Eve|none"}), shown);
}

// A row changed, or deleted, by someone else since it was read is reported
// and nothing of the save is written; the changes stay pending.
inline void expectConflictsReported(const EditPath& path)
{
    makeEditTables(path);
    auto other = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    const QString people = path.q(path.table("people"));
    EditedGrid grid;
    ASSERT_NO_FATAL_FAILURE(openEditableGrid(grid, path, *other, "people"));
    fq::Recordset& rows = grid.rows();
    const int note = fieldOf(rows, "note");
    fq::RowEdits edits(*grid.editability.target);
    const qint64 ann = grid.rowWhere(0, "1");
    const qint64 bob = grid.rowWhere(0, "2");
    const qint64 di = grid.rowWhere(0, "4");
    edits.setValue(rows, ann, note, fq::Value(QString("mine")));
    edits.setValue(rows, di, note, fq::Value(QString("mine too")));
    other->execute("update " + people + " set note = 'theirs' where id = 1");
    try {
        fq::saveRowEdits(*grid.editConnection, edits);
        ADD_FAILURE() << "saved over a row changed since it was read";
    } catch (const fq::SaveFailed& e) {
        EXPECT_EQ("1 row was changed by someone else since it was read", e.description().toStdString());
        EXPECT_EQ(std::set<qint64>{ann}, e.conflictedRows());
    }
    EXPECT_TRUE(edits.pending());
    EXPECT_EQ((QStringList{"1|theirs", "2|NULL", "3|third", "4|fourth"}),
              rowsAsText(*other, "select id, note from " + people + " order by id"));

    // Deleted since read, beside the one changed: both counted.
    edits.deleteRows(rows, {bob});
    other->execute("delete from " + people + " where id = 2");
    try {
        fq::saveRowEdits(*grid.editConnection, edits);
        ADD_FAILURE() << "saved over rows changed and deleted since they were read";
    } catch (const fq::SaveFailed& e) {
        EXPECT_EQ("2 rows were changed by someone else since they were read", e.description().toStdString());
        EXPECT_EQ((std::set<qint64>{ann, bob}), e.conflictedRows());
    }
    EXPECT_EQ((QStringList{"1|theirs", "3|third", "4|fourth"}),
              rowsAsText(*other, "select id, note from " + people + " order by id"));
    EXPECT_EQ(3, edits.counts().total());
}

// A save the database refuses (a unique name taken) writes nothing, names
// the row and says the database's message; the changes stay pending and
// save once mended.
inline void expectAFailingSaveRollsBack(const EditPath& path, const QString& databaseWords)
{
    makeEditTables(path);
    auto other = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    const QString people = path.q(path.table("people"));
    EditedGrid grid;
    ASSERT_NO_FATAL_FAILURE(openEditableGrid(grid, path, *other, "people"));
    fq::Recordset& rows = grid.rows();
    const int name = fieldOf(rows, "name");
    const int note = fieldOf(rows, "note");
    fq::RowEdits edits(*grid.editability.target);
    edits.setValue(rows, grid.rowWhere(0, "1"), note, fq::Value(QString("written first")));
    edits.setValue(rows, grid.rowWhere(0, "4"), name, fq::Value(QString("Bob")));
    edits.deleteRows(rows, {grid.rowWhere(0, "3")});
    edits.setNewValue(edits.addRow(), name, fq::Value(QString("Fay")));
    try {
        fq::saveRowEdits(*grid.editConnection, edits);
        ADD_FAILURE() << "a duplicate name was saved";
    } catch (const fq::SaveFailed& e) {
        const QString words = e.description();
        EXPECT_TRUE(words.contains("id = 4")) << words.toStdString();
        EXPECT_TRUE(words.contains(databaseWords, Qt::CaseInsensitive)) << words.toStdString();
        EXPECT_TRUE(e.conflictedRows().empty());
    }
    EXPECT_EQ((QStringList{"1|Ann|first", "2|Bob|NULL", "3|Cy|third", "4|Di|fourth"}),
              rowsAsText(*other, "select id, name, note from " + people + " order by id"));
    EXPECT_EQ(4, edits.counts().total());

    edits.setValue(rows, grid.rowWhere(0, "4"), name, fq::Value(QString("Dee")));
    const fq::SavedRows saved = fq::saveRowEdits(*grid.editConnection, edits);
    fq::applySavedRows(rows, saved, edits);
    EXPECT_EQ((QStringList{"1|Ann|written first", "2|Bob|NULL", "4|Dee|fourth", "5|Fay|none"}),
              rowsAsText(*other, "select id, name, note from " + people + " order by id"));
}

// What cannot be edited says why: a table without a key (but on SQLite,
// which has the rowid), a view, a join, an expression.
inline void expectReadOnlySourcesSayWhy(const EditPath& path)
{
    makeEditTables(path);
    auto connection = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    const QString people = path.q(path.table("people"));
    const auto reasonFor = [&](const QString& recordSource) {
        EditedGrid grid;
        openGrid(grid, path.connectionString, recordSource);
        EXPECT_FALSE(grid.editability.editable()) << recordSource.toStdString();
        EXPECT_FALSE(grid.editability.reason.isEmpty());
        return grid.editability.reason;
    };
    if (path.dialect != EditDialect::SQLite) {
        EXPECT_TRUE(reasonFor(connection->recordSourceForTable(path.table("nokey"))).contains("no primary key"));
    }
    EXPECT_TRUE(reasonFor(connection->recordSourceForTable(path.table("view"))).contains("view"));
    EXPECT_TRUE(reasonFor("select * from " + people + " a, " + people + " b").contains("one whole table"));
    EXPECT_TRUE(reasonFor("select id + 1 from " + people).contains("one whole table"));
    EXPECT_TRUE(reasonFor("select * from " + people + " where id > 1").contains("one whole table"));

    // The read-only connection the grid's rows come from writes nothing,
    // bound or not.
    auto readOnly = fq::Connection::open(path.connectionString, fq::Access::ReadOnly);
    EXPECT_THROW(readOnly->executeBound("delete from " + people, {}), fq::Error);
    EXPECT_THROW(readOnly->beginTransaction(), fq::Error);
    EXPECT_EQ(4, rowsAsText(*connection, "select id from " + people).size());
}

// Names that need quotes: a table with a space, a field called select,
// another with a quote in its name.
inline void expectQuotedNamesSave(const EditPath& path)
{
    makeEditTables(path);
    auto check = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    EditedGrid grid;
    ASSERT_NO_FATAL_FAILURE(openEditableGrid(grid, path, *check, "with space"));
    fq::Recordset& rows = grid.rows();
    fq::RowEdits edits(*grid.editability.target);
    edits.setValue(rows, grid.rowWhere(0, "1"), 1, fq::Value(QString("it's \"one\"")));
    // A changed key: the row is read back by the key it has now.
    edits.setValue(rows, grid.rowWhere(0, "1"), 0, fq::Value(qint64(10)));
    edits.deleteRows(rows, {grid.rowWhere(0, "2")});
    const int added = edits.addRow();
    edits.setNewValue(added, 0, fq::Value(qint64(3)));
    edits.setNewValue(added, 1, fq::Value(QString("three")));
    const fq::SavedRows saved = fq::saveRowEdits(*grid.editConnection, edits);
    fq::applySavedRows(rows, saved, edits);
    EXPECT_EQ((QStringList{"3|three", "10|it's \"one\""}),
              rowsAsText(*check, "select * from " + path.q(path.table("with space")) + " order by 1"));
    ASSERT_EQ(2, rows.recordCount());
    EXPECT_EQ("10", rows.valueAt(0, 0).toString().toStdString());
    EXPECT_EQ("it's \"one\"", rows.valueAt(0, 1).toString().toStdString());
}

// Values are matched and written exactly: the largest integers, a decimal
// past a double's digits, dates, a single-precision real.
inline void expectValuesExact(const EditPath& path)
{
    makeEditTables(path);
    auto check = fq::Connection::open(path.connectionString, fq::Access::ReadWrite);
    const QString people = path.q(path.table("people"));
    EditedGrid grid;
    ASSERT_NO_FATAL_FAILURE(openEditableGrid(grid, path, *check, "people"));
    fq::Recordset& rows = grid.rows();
    const int big = fieldOf(rows, "big");
    const int note = fieldOf(rows, "note");
    fq::RowEdits edits(*grid.editability.target);
    // Matched on values a double would not hold, and a real of single
    // precision: saved, not a conflict.
    edits.setValue(rows, grid.rowWhere(0, "1"), note, fq::Value(QString("matched")));
    edits.setValue(rows, grid.rowWhere(0, "4"), note, fq::Value(QString("matched too")));
    edits.setValue(rows, grid.rowWhere(0, "2"), big, fq::Value(qint64(9223372036854775807LL - 1)));
    const fq::SavedRows saved = fq::saveRowEdits(*grid.editConnection, edits);
    fq::applySavedRows(rows, saved, edits);
    // SQLite's numeric column keeps the decimal as the nearest double.
    const bool sqlite = path.dialect == EditDialect::SQLite;
    const QString onePointFive = sqlite ? "1.5" : "1.5000";
    const QString decimal = sqlite ? "12345678901234.568" : "12345678901234.5678";
    EXPECT_EQ((QStringList{"1|" + decimal + "|2024-02-29|matched|9223372036854775807",
                           "2|" + onePointFive + "|NULL|NULL|9223372036854775806"}),
              rowsAsText(*check, "select id, score, born, note, big from " + people + " where id < 3 order by id"));
    EXPECT_EQ("9223372036854775806", rows.fetchedValueAt(grid.rowWhere(0, "2"), big).toString().toStdString());

    // A decimal changed since in a digit a double does not hold is a change.
    if (!sqlite) {
        check->execute("update " + people + " set score = '12345678901234.5679' where id = 1");
        edits.setValue(rows, grid.rowWhere(0, "1"), note, fq::Value(QString("not over theirs")));
        try {
            fq::saveRowEdits(*grid.editConnection, edits);
            ADD_FAILURE() << "saved over a decimal changed since it was read";
        } catch (const fq::SaveFailed& e) {
            EXPECT_EQ("1 row was changed by someone else since it was read", e.description().toStdString());
        }
    }
}

} // namespace fqtest
