#pragma once

#include "common/Clock.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <stop_token>
#include <vector>

namespace fq {

// Cells chosen in a grid, by rows of the recordset's current order (0-based)
// and fields by ordinal, each rectangle inclusive.
struct CellRange {
    qint64 top = 0;
    qint64 bottom = 0;
    int left = 0;
    int right = 0;
};

struct CellSelection {
    std::vector<CellRange> ranges;
    // The fields in the order their columns show, left to right.
    std::vector<int> columns;

    // The rows that hold a chosen cell, in order, as runs [first, last].
    std::vector<std::pair<qint64, qint64>> rowRuns() const;
    qint64 rowCount() const;
    bool empty() const { return ranges.empty(); }
};

// The most rows a copy takes: a spreadsheet's sheet holds no more.
inline constexpr qint64 CopyRowLimit = qint64(1) << 20;

// The chosen cells as tab-separated text, as spreadsheets and text editors
// take it from the clipboard: the rows that hold a chosen cell, in the
// current order, each ended by LF; in each, one value a column that holds a
// chosen cell, the columns in the order shown, separated by TAB, a cell not
// chosen as empty text. A value is the text export's (exportedCellText), a
// null empty text; one that holds a TAB, CR, LF or double quote is put in
// double quotes with its quotes doubled, as spreadsheets copy such a cell.
// withNames puts the field names first, as a line of their own. Reads the
// rows through recordset (pass a clone); a stop, asked every few rows, raises
// fq::Stopped.
QString copiedText(const Recordset& recordset, const CellSelection& selection, bool withNames,
                   const RegionalSettings& regional = RegionalSettings::system(), const std::stop_token& stop = {});

} // namespace fq
