/*
 * Turns a grid selection made of rectangles that may overlap into tab-separated text. The
 * rectangles are first reduced to sorted, disjoint row runs, which both the row count and the copy
 * walk, so a row covered by several rectangles is counted and written once. The copy then tests
 * row and column against the rectangles again, because a run says nothing about which columns were
 * chosen in it.
 */
#include "export/CopiedText.h"

#include "common/Error.h"
#include "export/TextExport.h"

#include <algorithm>

namespace fq {

namespace {

void appendQuoted(QString& out, const QString& value)
{
    const bool quote = std::any_of(value.begin(), value.end(),
                                   [](QChar c) { return c == '\t' || c == '\n' || c == '\r' || c == '"'; });
    if (!quote) {
        out += value;
        return;
    }
    out += '"';
    out += QString(value).replace('"', "\"\"");
    out += '"';
}

} // namespace

std::vector<std::pair<qint64, qint64>> CellSelection::rowRuns() const
{
    std::vector<std::pair<qint64, qint64>> runs;
    for (const CellRange& range : ranges)
        runs.emplace_back(range.top, range.bottom);
    // Sorting by first row lets a single pass merge, since a run can then only touch the last one
    // kept.
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& run : runs) {
        // The + 1 joins runs that merely adjoin: [0, 3] and [4, 6] become [0, 6]. The max keeps
        // [0, 9] whole when [2, 4] follows.
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

qint64 CellSelection::rowCount() const
{
    qint64 rows = 0;
    for (const auto& [first, last] : rowRuns())
        rows += last - first + 1;
    return rows;
}

QString copiedText(const Recordset& recordset, const CellSelection& selection, bool withNames,
                   const RegionalSettings& regional, const std::stop_token& stop)
{
    // Only the columns that hold a chosen cell, in the order shown.
    std::vector<int> columns;
    for (const int column : selection.columns) {
        // A column inside a rectangle but absent from selection.columns is left out.
        if (std::any_of(selection.ranges.begin(), selection.ranges.end(),
                        [column](const CellRange& r) { return column >= r.left && column <= r.right; }))
            columns.push_back(column);
    }
    QString out;
    if (withNames) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out += '\t';
            appendQuoted(out, recordset.field(columns[i]).name);
        }
        out += '\n';
    }
    constexpr qint64 RowsBetweenStopChecks = 1024;
    qint64 rowsDone = 0;
    for (const auto& [first, last] : selection.rowRuns()) {
        for (qint64 row = first; row <= last; ++row) {
            // The count is tested before it is raised, so a stop already requested raises before
            // the first row is read.
            if (rowsDone++ % RowsBetweenStopChecks == 0 && stop.stop_requested())
                throw Stopped();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    out += '\t';
                const int column = columns[i];
                const bool chosen =
                    std::any_of(selection.ranges.begin(), selection.ranges.end(), [row, column](const CellRange& r) {
                        return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
                    });
                // The TAB is already written, so skipping the value keeps later cells under their
                // own columns.
                if (!chosen)
                    continue;
                const Field& field = recordset.field(column);
                appendQuoted(out,
                             exportedCellText(recordset.valueAt(row, column), field.type, regional, field.numberText));
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace fq
