/*
 * Keeps the pending edits of a grid in two stores: a map from stored row to its values as read and
 * its changes, and a list of new rows addressed by position. rowOf makes a map entry at the first
 * change or deletion; setValue removes it when the last change is taken back. The marks and counts
 * are worked out from these stores when asked for.
 */
#include "data/edit/RowEdits.h"

#include "data/rows/Recordset.h"

#include <algorithm>

namespace fq {

RowEdits::RowEdits() = default;

RowEdits::RowEdits(EditTarget target) : target_(std::move(target)) {}

const EditTarget& RowEdits::target() const
{
    requireEditable();
    return *target_;
}

void RowEdits::requireEditable() const
{
    if (!target_)
        throw Error("These rows cannot be edited.");
}

RowEdits::ChangedRow& RowEdits::rowOf(const Recordset& rows, qint64 storedRow)
{
    requireEditable();
    auto found = stored_.find(storedRow);
    if (found != stored_.end())
        return found->second;
    ChangedRow row;
    const int fields = rows.fieldCount();
    row.read.reserve(static_cast<std::size_t>(fields));
    for (int i = 0; i < fields; ++i) {
        Value value = rows.fetchedValueAt(storedRow, i);
        // Text that is no UTF-8 is matched by its bytes, as stored.
        if (value.typeId() == QMetaType::QString) {
            const QByteArray bytes = rows.fetchedTextBytesAt(storedRow, i);
            // Decoding replaces a malformed byte, so FF comes back as EF BF BD when encoded again;
            // the difference shows that the text cannot stand for the stored bytes.
            if (value.toString().toUtf8() != bytes) {
                value = Value(bytes);
                row.textBytes.insert(i);
            }
        }
        row.read.push_back(std::move(value));
    }
    return stored_.emplace(storedRow, std::move(row)).first->second;
}

namespace {

// Values the same as a save would write them: a null is no empty text.
bool sameValue(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // The types must agree too: the number 5 and the text "5" differ, so setting one over the
    // other is a change.
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

void RowEdits::setValue(const Recordset& rows, qint64 storedRow, int ordinal, const Value& value)
{
    ChangedRow& row = rowOf(rows, storedRow);
    if (row.deleted)
        throw Error("The row is marked deleted.");
    if (ordinal < 0 || ordinal >= static_cast<int>(row.read.size()))
        throw Error("There is no such field.");
    if (sameValue(row.read[static_cast<std::size_t>(ordinal)], value))
        row.changed.erase(ordinal);
    else
        row.changed[ordinal] = value;
    // Comes last, as the erase leaves row dangling. With the entry gone, the next edit of this row
    // reads its values afresh.
    if (row.changed.empty())
        stored_.erase(storedRow);
}

void RowEdits::deleteRows(const Recordset& rows, const std::vector<qint64>& storedRows)
{
    for (const qint64 storedRow : storedRows) {
        // Makes an entry even for a row without changes, since a save finds the row by its read
        // values. A row number given twice has no further effect.
        ChangedRow& row = rowOf(rows, storedRow);
        row.changed.clear();
        row.deleted = true;
    }
}

int RowEdits::addRow()
{
    requireEditable();
    newRows_.emplace_back(target_->fields.size());
    return static_cast<int>(newRows_.size()) - 1;
}

void RowEdits::setNewValue(int newRow, int ordinal, const Value& value)
{
    requireEditable();
    // Each at throws std::out_of_range for a number past the end; a negative one converts to a
    // huge index and fails the same way.
    NewCell& cell = newRows_.at(static_cast<std::size_t>(newRow)).at(static_cast<std::size_t>(ordinal));
    cell.isDefault = false;
    cell.value = value;
}

void RowEdits::deleteNewRows(std::vector<int> newRows)
{
    // Erasing from the highest number down keeps the lower ones valid. Duplicates go first: {1, 3,
    // 1} erases 3, then 1, where a second 1 would take the row that moved up.
    std::sort(newRows.begin(), newRows.end());
    newRows.erase(std::unique(newRows.begin(), newRows.end()), newRows.end());
    for (auto at = newRows.rbegin(); at != newRows.rend(); ++at)
        if (*at >= 0 && *at < newRowCount())
            newRows_.erase(newRows_.begin() + *at);
}

const NewCell& RowEdits::newCell(int newRow, int ordinal) const
{
    return newRows_.at(static_cast<std::size_t>(newRow)).at(static_cast<std::size_t>(ordinal));
}

bool RowEdits::cellChanged(qint64 storedRow, int ordinal) const
{
    auto found = stored_.find(storedRow);
    return found != stored_.end() && found->second.changed.count(ordinal) > 0;
}

std::optional<Value> RowEdits::pendingValue(qint64 storedRow, int ordinal) const
{
    auto found = stored_.find(storedRow);
    if (found == stored_.end())
        return std::nullopt;
    auto cell = found->second.changed.find(ordinal);
    if (cell == found->second.changed.end())
        return std::nullopt;
    // A null Value here is a pending NULL, unlike nullopt, which means the cell is unchanged.
    return cell->second;
}

bool RowEdits::rowChanged(qint64 storedRow) const
{
    auto found = stored_.find(storedRow);
    return found != stored_.end() && !found->second.deleted && !found->second.changed.empty();
}

bool RowEdits::rowDeleted(qint64 storedRow) const
{
    auto found = stored_.find(storedRow);
    return found != stored_.end() && found->second.deleted;
}

RowEdits::Counts RowEdits::counts() const
{
    Counts counts;
    for (const auto& [storedRow, row] : stored_) {
        // A deleted row counts once, as deleted; an entry with neither a deletion nor a change
        // adds nothing.
        if (row.deleted)
            ++counts.deleted;
        else if (!row.changed.empty())
            ++counts.changed;
    }
    counts.added = newRowCount();
    return counts;
}

void RowEdits::discard()
{
    stored_.clear();
    newRows_.clear();
    conflicted_.clear();
}

QString changedByOthers(qint64 rows)
{
    if (rows == 1)
        return "1 row was changed by someone else since it was read";
    return QString::number(rows) + " rows were changed by someone else since they were read";
}

} // namespace fq
