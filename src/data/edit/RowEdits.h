#pragma once

#include "common/Error.h"
#include "data/Field.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

// Editing the rows of a grid: which record sources can be edited, the
// changes a window holds until it saves or discards them, the value a typed
// text stands for, and the save, one transaction that writes them all or
// nothing. No widgets: the window marks cells and asks its questions, this
// knows the rows.
namespace fq {

class Connection;
class LocaleRules;
class Recordset;

// The one table a record source reads whole, and how a row of it is found
// again.
struct EditTarget {
    QString dbmsName;          // as Connection::dbmsName gives it
    QString table;             // its identifier as the statements write it, quoted part by part
    QString tableName;         // as the user knows it, for messages
    std::vector<Field> fields; // the recordset's fields: the table's columns
    QStringList quotedFields;  // each field's name as the statements write it
    // The ordinals of the fields that make the key: the primary key, else a
    // unique key of columns that are never NULL. Empty when byRowid.
    std::vector<int> keyFields;
    // SQLite, a table without such a key: a row is matched on every value
    // it was read with and written through its rowid.
    bool byRowid = false;
    // The name its rowid is read by then: "rowid", or "oid" or "_rowid_"
    // where a column takes that name.
    QString rowidName;
    // SQLite: the table has a rowid (it is no WITHOUT ROWID table), by which
    // a new row is read back.
    bool hasRowid = false;
    // Each field's default as the database writes it ("0", "CURRENT_TIMESTAMP",
    // "nextval('t_id_seq'::regclass)"); empty when it has none, which is NULL.
    QStringList defaults;
};

// Whether a record source's rows can be edited: the target, or why not.
struct Editability {
    std::optional<EditTarget> target;
    // Why not, in words for the status bar ("... has no primary key ...");
    // empty when editable.
    QString reason;
    bool editable() const { return target.has_value(); }
};

// Whether the rows of recordSource, read with fields, can be edited on
// connection: a record source that reads one whole table (select * from it,
// as the table picker writes it or as typed by hand), a table with a key.
// A join, an expression, a view or a table without a key is not editable,
// with the reason; so is a table whose catalog cannot be read, with the
// database's message. Reads only the database's catalog, with bound
// statements: connection is the edit connection (DataControl::
// editConnection). Raises Stopped on a stop.
Editability findEditability(Connection& connection, const QString& recordSource, const std::vector<Field>& fields,
                            const std::stop_token& stop = {});

// A cell of a new row: the column's default until a value is set, which
// the insert then leaves to the database.
struct NewCell {
    bool isDefault = true;
    Value value; // when not isDefault; a null Value is NULL
};

// The changes a window holds until it saves or discards them. Rows the
// recordset holds are named by their stored row (Recordset::storedRowAt),
// which no sort or filter changes; new rows by their number among the new
// ones (0, 1, ...), shown after the recordset's rows. Used from one thread.
class RowEdits {
public:
    // Nothing can be edited: every change raises.
    RowEdits();
    explicit RowEdits(EditTarget target);

    bool editable() const { return target_.has_value(); }
    // Raises when not editable.
    const EditTarget& target() const;

    // Sets a cell of a stored row; a null Value sets NULL. The row's values
    // are read from rows the first time it is changed or deleted: a save
    // matches the row on them. Setting a cell back to the value it was read
    // with takes its change away. Raises for a row marked deleted.
    void setValue(const Recordset& rows, qint64 storedRow, int ordinal, const Value& value);
    // Marks stored rows deleted, dropping their changes.
    void deleteRows(const Recordset& rows, const std::vector<qint64>& storedRows);

    // Adds a new row, every cell at its default; its number.
    int addRow();
    void setNewValue(int newRow, int ordinal, const Value& value);
    // Drops new rows (never saved, so nothing to delete); the later ones
    // move up.
    void deleteNewRows(std::vector<int> newRows);
    int newRowCount() const { return static_cast<int>(newRows_.size()); }
    const NewCell& newCell(int newRow, int ordinal) const;

    // For the marks.
    bool cellChanged(qint64 storedRow, int ordinal) const;
    // The value a changed cell shows until saved; none when unchanged.
    std::optional<Value> pendingValue(qint64 storedRow, int ordinal) const;
    bool rowChanged(qint64 storedRow) const;
    bool rowDeleted(qint64 storedRow) const;
    // The stored rows a save found changed or deleted by someone else since
    // they were read; cleared by the next save or discard.
    const std::set<qint64>& conflictedRows() const { return conflicted_; }

    struct Counts {
        qint64 changed = 0;
        qint64 added = 0;
        qint64 deleted = 0;
        qint64 total() const { return changed + added + deleted; }
    };
    Counts counts() const;
    bool pending() const { return counts().total() > 0; }
    // Drops every change.
    void discard();

    // What a stored row holds: its values when read, and the cells changed.
    struct ChangedRow {
        std::vector<Value> read;
        std::map<int, Value> changed;
        bool deleted = false;
        // The read cells whose text is no UTF-8 (SQLite keeps any bytes):
        // held in read as their bytes, matched as text of those bytes.
        std::set<int> textBytes;
    };
    const std::map<qint64, ChangedRow>& storedRows() const { return stored_; }
    const std::vector<std::vector<NewCell>>& newRows() const { return newRows_; }
    void setConflicted(std::set<qint64> rows) { conflicted_ = std::move(rows); }

private:
    void requireEditable() const;
    ChangedRow& rowOf(const Recordset& rows, qint64 storedRow);

    std::optional<EditTarget> target_;
    std::map<qint64, ChangedRow> stored_;
    std::vector<std::vector<NewCell>> newRows_;
    std::set<qint64> conflicted_;
};

// The value text typed into a cell stands for, in the field's type: a
// whole number for an integer field, a number for a real or decimal one (a
// decimal kept as its exact digits), a date or time for a date field, read
// in the database's forms and in the locale's as Find reads them; text for
// a text field as typed. Or why the text is no such value, for that cell.
struct TypedValue {
    std::optional<Value> value;
    QString refusal; // "\"12x\" is not a whole number." when value is empty
    bool ok() const { return value.has_value(); }
};
TypedValue readTypedValue(const QString& typed, const Field& field, const LocaleRules& rules);

// What a save put in place: the rows as the database holds them now, read
// again after writing them.
struct SavedRows {
    struct Replaced {
        qint64 storedRow = 0;
        std::vector<Value> values;
    };
    std::vector<Replaced> replaced;        // the changed rows
    std::vector<std::vector<Value>> added; // the new rows, in the order they were added
    std::vector<qint64> removed;           // the deleted rows
};

// A save that wrote nothing: every statement rolled back, the changes kept.
// conflictedRows are the stored rows found changed or deleted by someone
// else since they were read (its words then say how many, as
// changedByOthers does); otherwise the words name the row and give the
// database's message.
class SaveFailed : public Error {
public:
    explicit SaveFailed(const QString& description, std::set<qint64> conflicted = {})
        : Error(description), conflicted_(std::move(conflicted))
    {
    }
    const std::set<qint64>& conflictedRows() const { return conflicted_; }

private:
    std::set<qint64> conflicted_;
};

// "1 row was changed by someone else since it was read", "3 rows were ...".
QString changedByOthers(qint64 rows);

// Writes edits in one transaction on connection, the data control's edit
// connection (read-write; a read-only one refuses every statement). Save
// once the rows' fetch has ended: on SQLite a fetch still stepping holds
// the file, and the rows read again go in place only then (applySavedRows).
// Every statement is parameterised, each UPDATE and
// DELETE matched on the row's key and the values it was read with (so a
// row changed or deleted since is found, not overwritten), each INSERT
// leaving the defaults to the database. Then reads the written rows again.
// Raises SaveFailed for any failure, the connection's own too (rolled
// back, nothing written), or Stopped (rolled back). progress, if given, is
// called with the rows written so far.
SavedRows saveRowEdits(Connection& connection, const RowEdits& edits, const std::stop_token& stop = {},
                       const std::function<void(qint64 rowsWritten)>& progress = {});

// Puts a save's rows in place in rows and every cursor over the same rows:
// a changed row in its place, a new row at the end of the order, a deleted
// row out of it; the sort and the filter stay, nothing is fetched again.
// Then the edits have no change left. Call with the fetch ended.
void applySavedRows(Recordset& rows, const SavedRows& saved, RowEdits& edits);

} // namespace fq
