#include "data/edit/EditStatements.h"
#include "data/edit/RowEdits.h"

#include "data/connection/Connection.h"
#include "data/rows/Recordset.h"

namespace fq {

namespace {

using Dbms = EditDbms;

Dbms dbmsOf(const QString& name)
{
    const Dbms dbms = editDbmsOf(name);
    if (dbms == Dbms::Other)
        throw SaveFailed("Rows cannot be saved on " + name + ".");
    return dbms;
}

// One statement being written: its text and its parameters, in order.
class Statement {
public:
    Statement(Connection& connection, const EditTarget& target)
        : connection_(connection), target_(target), dbms_(dbmsOf(target.dbmsName))
    {
    }

    QString text;
    std::vector<Parameter> parameters;

    // The marker of a new parameter.
    QString bind(const Parameter& parameter)
    {
        // SQLite's text with a NUL or bytes that are no UTF-8 goes as the
        // bytes it is made of, cast to text: the SQLite ODBC driver ends a
        // text parameter at its first NUL.
        if (dbms_ == Dbms::SQLite
            && (parameter.textBytes
                || (parameter.value.typeId() == QMetaType::QString && parameter.value.toString().contains(QChar(0))))) {
            const QByteArray bytes =
                parameter.textBytes ? parameter.value.toByteArray() : parameter.value.toString().toUtf8();
            parameters.push_back({Value(bytes)});
            return "cast(" + connection_.parameterMarker(static_cast<int>(parameters.size())) + " as text)";
        }
        parameters.push_back(parameter);
        return connection_.parameterMarker(static_cast<int>(parameters.size()));
    }

    // The column at ordinal holds value, NULL holding NULL: SQLite's IS, and
    // elsewhere "= ?" for a value and IS NULL for NULL, which keeps the
    // column's index in use (PostgreSQL's IS NOT DISTINCT FROM uses none).
    QString holds(int ordinal, const Parameter& value)
    {
        const QString& column = target_.quotedFields[ordinal];
        if (dbms_ == Dbms::SQLite)
            return column + " is " + bind(value);
        if (value.value.isNull())
            return column + " is null";
        if (dbms_ == Dbms::MariaDB)
            return column + " <=> " + bind(value);
        return column + " = " + bind(value);
    }

    Dbms dbms() const { return dbms_; }

private:
    Connection& connection_;
    const EditTarget& target_;
    Dbms dbms_;
};

Parameter readParameter(const RowEdits::ChangedRow& row, int ordinal)
{
    return {row.read[static_cast<std::size_t>(ordinal)], row.textBytes.count(ordinal) > 0};
}

// The row's values as the recordset of a statement gives its first row.
std::optional<std::vector<Value>> firstRow(Recordset rows)
{
    if (!rows.isOpen())
        return std::nullopt;
    rows.moveFirst();
    if (rows.eof())
        return std::nullopt;
    std::vector<Value> values;
    for (int i = 0; i < rows.fieldCount(); ++i)
        values.push_back(rows.value(i));
    return values;
}

QString valueText(const Value& value)
{
    if (value.isNull())
        return "NULL";
    if (value.typeId() == QMetaType::QByteArray)
        return "0x" + QString::fromLatin1(value.toByteArray().left(16).toHex());
    if (value.typeId() == QMetaType::QString)
        return "'" + value.toString().left(40) + "'";
    return value.toString();
}

// How a failure names a stored row: by its key as read, or its first values.
QString rowNamed(const EditTarget& target, const RowEdits::ChangedRow& row)
{
    QStringList parts;
    if (!target.keyFields.empty()) {
        for (const int ordinal : target.keyFields)
            parts << target.fields[static_cast<std::size_t>(ordinal)].name + " = "
                    + valueText(row.read[static_cast<std::size_t>(ordinal)]);
    } else {
        for (std::size_t i = 0; i < row.read.size() && i < 3; ++i)
            parts << target.fields[i].name + " = " + valueText(row.read[i]);
    }
    return "The row where " + parts.join(", ");
}

class Save {
public:
    Save(Connection& connection, const RowEdits& edits)
        : connection_(connection), edits_(edits), target_(edits.target())
    {
    }

    SavedRows run(const std::stop_token& stop, const std::function<void(qint64)>& progress)
    {
        SavedRows saved;
        qint64 written = 0;
        const auto before = [&] {
            if (stop.stop_requested())
                throw Stopped();
        };
        const auto after = [&] {
            ++written;
            if (progress)
                progress(written);
        };
        // Deletions first, so a row added again with a deleted row's key
        // finds its place free.
        for (const auto& [storedRow, row] : edits_.storedRows()) {
            if (!row.deleted)
                continue;
            before();
            if (remove(storedRow, row))
                saved.removed.push_back(storedRow);
            after();
        }
        for (const auto& [storedRow, row] : edits_.storedRows()) {
            if (row.deleted || row.changed.empty())
                continue;
            before();
            if (auto values = update(storedRow, row))
                saved.replaced.push_back({storedRow, std::move(*values)});
            else if (conflicted_.count(storedRow) == 0)
                saved.removed.push_back(storedRow); // written, and no longer read back where it was
            after();
        }
        int number = 0;
        for (const auto& row : edits_.newRows()) {
            ++number;
            before();
            saved.added.push_back(insert(number, row));
            after();
        }
        // A stop during the last row still keeps the whole save from being kept.
        before();
        return saved;
    }

    const std::set<qint64>& conflicted() const { return conflicted_; }

private:
    // The WHERE of a stored row as read: its key and every value it was read
    // with. On a table matched by rowid, its rowid found by its values.
    QString matchOf(Statement& statement, const RowEdits::ChangedRow& row)
    {
        QStringList parts;
        for (int i = 0; i < static_cast<int>(row.read.size()); ++i)
            parts << statement.holds(i, readParameter(row, i));
        return parts.join(" and ");
    }

    // The stored row's rowid, found by the values it was read with; none
    // when no row holds them now.
    std::optional<Value> rowidOf(const RowEdits::ChangedRow& row)
    {
        Statement find(connection_, target_);
        find.text =
            "select " + target_.rowidName + " from " + target_.table + " where " + matchOf(find, row) + " limit 1";
        const auto found = firstRow(connection_.openBound(find.text, find.parameters));
        if (!found)
            return std::nullopt;
        return found->front();
    }

    // MariaDB counts the rows an UPDATE changed, not those it matched: the
    // row is found, and locked, first.
    bool stillThere(const RowEdits::ChangedRow& row)
    {
        Statement find(connection_, target_);
        find.text = "select 1 from " + target_.table + " where " + matchOf(find, row) + " for update";
        return firstRow(connection_.openBound(find.text, find.parameters)).has_value();
    }

    bool remove(qint64 storedRow, const RowEdits::ChangedRow& row)
    {
        try {
            Statement statement(connection_, target_);
            if (target_.byRowid) {
                const auto rowid = rowidOf(row);
                if (!rowid)
                    return conflict(storedRow);
                statement.text =
                    "delete from " + target_.table + " where " + target_.rowidName + " = " + statement.bind({*rowid});
            } else {
                statement.text = "delete from " + target_.table + " where " + matchOf(statement, row);
            }
            if (connection_.executeBound(statement.text, statement.parameters) == 0)
                return conflict(storedRow);
            return true;
        } catch (const Stopped&) {
            throw;
        } catch (const Error& e) {
            throw SaveFailed(rowNamed(target_, row) + " was not deleted: " + e.description());
        }
    }

    std::optional<std::vector<Value>> update(qint64 storedRow, const RowEdits::ChangedRow& row)
    {
        try {
            Statement statement(connection_, target_);
            QStringList sets;
            for (const auto& [ordinal, value] : row.changed)
                sets << target_.quotedFields[ordinal] + " = " + statement.bind({value});
            statement.text = "update " + target_.table + " set " + sets.join(", ") + " where ";
            std::optional<Value> rowid;
            if (target_.byRowid) {
                rowid = rowidOf(row);
                if (!rowid) {
                    conflict(storedRow);
                    return std::nullopt;
                }
                statement.text += target_.rowidName + " = " + statement.bind({*rowid});
            } else {
                if (statement.dbms() == Dbms::MariaDB && !stillThere(row)) {
                    conflict(storedRow);
                    return std::nullopt;
                }
                statement.text += matchOf(statement, row);
            }
            const qint64 affected = connection_.executeBound(statement.text, statement.parameters);
            if (affected == 0 && statement.dbms() != Dbms::MariaDB) {
                conflict(storedRow);
                return std::nullopt;
            }
            // Read again where it is now: by its rowid, or its key as written.
            Statement reread(connection_, target_);
            reread.text = "select * from " + target_.table + " where ";
            if (rowid) {
                reread.text += target_.rowidName + " = " + reread.bind({*rowid});
            } else {
                QStringList parts;
                for (const int ordinal : target_.keyFields) {
                    const auto changed = row.changed.find(ordinal);
                    parts << reread.holds(ordinal,
                                          changed != row.changed.end() ? Parameter{changed->second}
                                                                       : readParameter(row, ordinal));
                }
                reread.text += parts.join(" and ");
            }
            return firstRow(connection_.openBound(reread.text, reread.parameters));
        } catch (const Stopped&) {
            throw;
        } catch (const Error& e) {
            throw SaveFailed(rowNamed(target_, row) + " was not saved: " + e.description());
        }
    }

    std::vector<Value> insert(int number, const std::vector<NewCell>& row)
    {
        try {
            Statement statement(connection_, target_);
            QStringList columns;
            QStringList values;
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i].isDefault)
                    continue;
                columns << target_.quotedFields[static_cast<int>(i)];
                values << statement.bind({row[i].value});
            }
            statement.text = "insert into " + target_.table;
            if (columns.isEmpty())
                statement.text +=
                    statement.dbms() == Dbms::MariaDB ? QString(" () values ()") : QString(" default values");
            else
                statement.text += " (" + columns.join(", ") + ") values (" + values.join(", ") + ")";
            std::optional<std::vector<Value>> stored;
            if (statement.dbms() != Dbms::SQLite) {
                statement.text += " returning *";
                stored = firstRow(connection_.openBound(statement.text, statement.parameters));
            } else {
                // The SQLite ODBC driver gives no rows of a RETURNING: the
                // row is read back by its rowid, or its key as written.
                connection_.executeBound(statement.text, statement.parameters);
                Statement reread(connection_, target_);
                reread.text = "select * from " + target_.table + " where ";
                if (target_.hasRowid) {
                    reread.text += target_.rowidName + " = last_insert_rowid()";
                } else {
                    QStringList parts;
                    for (const int ordinal : target_.keyFields)
                        parts << reread.holds(ordinal, {row[static_cast<std::size_t>(ordinal)].value});
                    reread.text += parts.join(" and ");
                }
                stored = firstRow(connection_.openBound(reread.text, reread.parameters));
            }
            if (stored)
                return std::move(*stored);
            throw Error("The database gave the new row no values back.");
        } catch (const Stopped&) {
            throw;
        } catch (const Error& e) {
            throw SaveFailed("New row " + QString::number(number) + " was not saved: " + e.description());
        }
    }

    bool conflict(qint64 storedRow)
    {
        conflicted_.insert(storedRow);
        return false;
    }

    Connection& connection_;
    const RowEdits& edits_;
    const EditTarget& target_;
    std::set<qint64> conflicted_;
};

} // namespace

SavedRows saveRowEdits(Connection& connection, const RowEdits& edits, const std::stop_token& stop,
                       const std::function<void(qint64)>& progress)
{
    if (!edits.editable())
        throw SaveFailed("These rows cannot be edited.");
    if (stop.stop_requested())
        throw Stopped();
    const CancelOnStop cancel(stop, std::shared_ptr<Connection>(&connection, [](Connection*) {}));
    try {
        connection.beginTransaction();
    } catch (const Error& e) {
        throw SaveFailed("The save could not begin: " + e.description());
    }
    Save save(connection, edits);
    SavedRows saved;
    try {
        saved = save.run(stop, progress);
        if (!save.conflicted().empty())
            throw SaveFailed(changedByOthers(static_cast<qint64>(save.conflicted().size())), save.conflicted());
        connection.commitTransaction();
    } catch (const Stopped&) {
        try {
            connection.rollbackTransaction();
        } catch (const Error&) {
            // A connection that cannot roll back has ended the transaction.
        }
        throw;
    } catch (const SaveFailed&) {
        try {
            connection.rollbackTransaction();
        } catch (const Error&) {
        }
        throw;
    } catch (const Error& e) {
        try {
            connection.rollbackTransaction();
        } catch (const Error&) {
        }
        throw SaveFailed("The changes were not saved: " + e.description());
    }
    return saved;
}

void applySavedRows(Recordset& rows, const SavedRows& saved, RowEdits& edits)
{
    std::vector<std::pair<qint64, std::vector<Value>>> replaced;
    replaced.reserve(saved.replaced.size());
    for (const auto& row : saved.replaced)
        replaced.emplace_back(row.storedRow, row.values);
    rows.putRows(replaced, saved.added, saved.removed);
    edits.discard();
}

} // namespace fq
