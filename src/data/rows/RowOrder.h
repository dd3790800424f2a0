#pragma once

#include "data/compare/SortKey.h"

#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace fq {

class SpillFile;

// Appends the keys of count consecutive rows from first on to keys: rows
// are read a block at a time, so that threads making keys at once do not
// meet at every row.
using SortKeysOf = std::function<void(qint64 first, qint64 count, SortKeys& keys)>;
// The same for the keys of a pick of the first rows, into keys[0..count).
using PlainSortKeysOf = std::function<void(qint64 first, qint64 count, PlainSortKey* keys)>;

// What a sort may use, and how it is stopped.
struct SortLimits {
    // Bytes for the keys and the order while sorting, and for the order's
    // cache of mapped windows after.
    qint64 memoryBudget = qint64(256) << 20;
    // Where the temporary files go; empty: the system's temporary folder.
    QString folder;
    // Asked every thousand rows or so; a stop ends the sort, which then
    // returns null and leaves no temporary file.
    std::stop_token stop;
};

// A sorted order: the rows of the fetched order, by position in the sorted
// one. Held in memory when it fits the budget; past it, in a spill file read
// back a window at a time through a small cache, so that a walk over all of
// it keeps only a few windows mapped.
//
// Read from several threads at once: a recordset's clones share it.
class RowOrder {
public:
    // An order held in memory.
    explicit RowOrder(std::vector<qint64> rows);
    ~RowOrder();
    RowOrder(const RowOrder&) = delete;
    RowOrder& operator=(const RowOrder&) = delete;

    qint64 size() const { return size_; }
    // Raises fq::Error for a position outside the order.
    qint64 rowAt(qint64 position) const;
    // The rows at count positions from first on, into rows: for a walk over
    // many, one lock a window rather than one a row.
    void rowsAt(qint64 first, qint64 count, qint64* rows) const;
    // The position of row in the order; -1 when absent. Scans the order.
    qint64 positionOf(qint64 row) const;

private:
    friend std::shared_ptr<const RowOrder> sortRows(qint64, const SortKeysOf&, bool, const SortLimits&);
    friend class RowOrderWriter;
    struct Spilled;
    // An order spilled to file, size row numbers from its start; its cache
    // maps at most cacheBytes.
    RowOrder(std::unique_ptr<SpillFile> file, qint64 size, qint64 cacheBytes);

    qint64 size_ = 0;
    std::vector<qint64> rows_;         // when held in memory
    std::unique_ptr<Spilled> spilled_;  // when in a file
};

// Makes an order a row at a time, for a pass that picks rows (a filter):
// held in memory when its rows fit the budget, else written to a spill file
// as they come. The number of rows is known before the first.
class RowOrderWriter {
public:
    RowOrderWriter(qint64 rows, const SortLimits& limits);
    ~RowOrderWriter();
    void append(qint64 row)
    {
        buffer_.push_back(row);
        if (file_ && static_cast<qint64>(buffer_.size()) == BufferRows)
            flush();
    }
    // The order of the rows appended; raises when fewer or more came than said.
    std::shared_ptr<const RowOrder> finish();

private:
    static constexpr qint64 BufferRows = qint64(1) << 16;
    void flush();

    qint64 rows_;
    qint64 written_ = 0;
    qint64 cacheBytes_;
    std::vector<qint64> buffer_;
    std::unique_ptr<SpillFile> file_;
};

// Sorts rowCount rows by the keys keysOf gives them, within limits. Stable:
// rows with equal keys keep their fetched order, also when descending.
//
// When every key fits the budget the rows are sorted in memory. Past it, runs
// of consecutive rows are sorted in memory and written to a spill file with
// their keys, then merged, in as many passes as the budget needs: each key
// is made once, and a merge never goes back to the rows.
//
// Nulls, numbers and dates have keys of eight bytes, sorted as fixed
// records. A column with text takes the keyed path, which holds each key's
// bytes beside its row, starting over when its first text is not in its
// first block. Keys are made a block of rows at a time, shared out over the
// cores, and a run is sorted a part a core: keysOf is called from several
// threads at once and must be safe for that.
//
// Returns null when stopped. Raises fq::Error when a temporary file cannot
// be written (in the system's words), and whatever keysOf raises; either way
// no temporary file stays.
std::shared_ptr<const RowOrder> sortRows(qint64 rowCount, const SortKeysOf& keysOf, bool descending,
                                         const SortLimits& limits = {});

// The first count rows of the order sortRows gives with the same keys, in
// that order, found in one pass without sorting the others: what a window
// shows at once while the whole order is still being made. Each row's key
// is made once, from several threads at once. Empty when stop says so.
std::vector<qint64> firstSortedRows(qint64 rowCount, qint64 count, const PlainSortKeysOf& keysOf,
                                    const LocaleRules& rules, bool descending, const std::stop_token& stop = {});

} // namespace fq
