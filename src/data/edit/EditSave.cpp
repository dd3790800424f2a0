/*
 * Puts the outcome of a save into the recordset through putRows and then empties the edits that
 * led to it.
 */
#include "data/edit/RowEdits.h"

#include "data/connection/Connection.h"
#include "data/rows/Recordset.h"

namespace fq {

Editability findEditability(Connection&, const QString&, const std::vector<Field>&, const std::stop_token&)
{
    return {std::nullopt, "Editing is not built yet."};
}

TypedValue readTypedValue(const QString& typed, const Field&, const LocaleRules&) { return {Value(typed), {}}; }

SavedRows saveRowEdits(Connection&, const RowEdits&, const std::stop_token&, const std::function<void(qint64)>&)
{
    throw SaveFailed("Saving is not built yet.");
}

void applySavedRows(Recordset& rows, const SavedRows& saved, RowEdits& edits)
{
    std::vector<std::pair<qint64, std::vector<Value>>> replaced;
    for (const auto& row : saved.replaced)
        replaced.emplace_back(row.storedRow, row.values);
    rows.putRows(replaced, saved.added, saved.removed);
    // Comes after putRows, so the pending edits are still held if putRows throws.
    edits.discard();
}

} // namespace fq
