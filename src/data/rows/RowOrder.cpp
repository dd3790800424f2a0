/*
 * Keeps a sorted order as a plain run of row numbers, in a vector or in a spill file read through
 * mapped windows. The writer picks one of the two from the row count it is told, and finish()
 * moves its buffer or its file into the order. Lookups by position share one range check and, when
 * spilled, one mutex over the window cache; the search for a row maps the file with windows of its
 * own.
 */
#include "data/rows/RowOrder.h"

#include "common/Error.h"
#include "common/SpillFile.h"
#include "data/rows/SortWork.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace fq {

using namespace sorting;

namespace {

// Enough for the grid's visible rows and a walk at the same time; more would
// buy little, the page cache keeping the file's pages anyway.
constexpr qint64 CacheWindows = 16;

qint64 readRow(const char* rows, qint64 index)
{
    qint64 row = 0;
    std::memcpy(&row, rows + index * RowBytes, RowBytes);
    return row;
}

} // namespace

struct RowOrder::Spilled {
    struct Window {
        qint64 index = -1;
        std::shared_ptr<const char> rows;
        quint64 lastUse = 0;
    };

    std::unique_ptr<SpillFile> file;
    qint64 windowRows = 1;
    std::mutex mutex;
    std::vector<Window> cache;  // the least recently used is the one let go
    quint64 uses = 0;

    // The mapped rows of window index; the mutex must be held.
    const char* window(qint64 index, qint64 size)
    {
        ++uses;
        // One pass both looks for the window and picks the slot to give up. Unused slots have a
        // lastUse of 0 and so go first; the cache needs at least one slot.
        Window* slot = &cache.front();
        for (Window& w : cache) {
            if (w.index == index) {
                w.lastUse = uses;
                return w.rows.get();
            }
            if (w.lastUse < slot->lastUse)
                slot = &w;
        }
        // Unmapped before the next is mapped, so a walk over the whole order
        // never holds more than the cache's windows.
        slot->rows.reset();
        // Should map() raise, the slot is left empty rather than naming a window whose rows are
        // gone.
        slot->index = -1;
        const qint64 first = index * windowRows;
        // The last window may be short: with 1000 rows a window and 2500 in all, window 2 maps
        // 500.
        slot->rows = file->map(first * RowBytes, std::min(windowRows, size - first) * RowBytes);
        slot->index = index;
        slot->lastUse = uses;
        return slot->rows.get();
    }
};

RowOrder::RowOrder(std::vector<qint64> rows)
    : size_(static_cast<qint64>(rows.size())), rows_(std::move(rows)) {}

RowOrder::RowOrder(std::unique_ptr<SpillFile> file, qint64 size, qint64 cacheBytes)
    : size_(size), spilled_(std::make_unique<Spilled>())
{
    spilled_->file = std::move(file);
    // With eight-byte rows, a cache of 40 bytes gives 40 / 16 / 8 = 0, raised to windows of one
    // row, and then 40 / 8 = 5 of them.
    spilled_->windowRows = std::clamp(cacheBytes / CacheWindows / RowBytes, qint64(1), MaxWindowRows);
    const qint64 windows = std::clamp(cacheBytes / (spilled_->windowRows * RowBytes), qint64(1), CacheWindows);
    spilled_->cache.resize(static_cast<std::size_t>(windows));
}

RowOrder::~RowOrder() = default;

qint64 RowOrder::rowAt(qint64 position) const
{
    qint64 row = 0;
    rowsAt(position, 1, &row);
    return row;
}

void RowOrder::rowsAt(qint64 first, qint64 count, qint64* rows) const
{
    // Written as a subtraction since first + count could overflow. A count of 0 at the very end
    // passes.
    if (first < 0 || count < 0 || first > size_ - count)
        throw Error("A position outside the sorted order.");
    if (!spilled_) {
        std::copy_n(rows_.begin() + first, count, rows);
        return;
    }
    // Held over the copying too: window() returns a bare pointer, which another thread's miss
    // could unmap.
    std::lock_guard lock(spilled_->mutex);
    const qint64 windowRows = spilled_->windowRows;
    while (count > 0) {
        const qint64 index = first / windowRows;
        const qint64 offset = first - index * windowRows;
        // With 1000 rows a window, 100 rows from 2950 on are 50 from window 2, then 50 from window
        // 3.
        const qint64 n = std::min(count, windowRows - offset);
        std::memcpy(rows, spilled_->window(index, size_) + offset * RowBytes, static_cast<std::size_t>(n * RowBytes));
        rows += n;
        first += n;
        count -= n;
    }
}

qint64 RowOrder::positionOf(qint64 row) const
{
    if (!spilled_) {
        const auto it = std::find(rows_.begin(), rows_.end(), row);
        return it == rows_.end() ? -1 : it - rows_.begin();
    }
    // Past the cache, so that a scan does not push out the windows in use.
    for (qint64 first = 0; first < size_; first += MaxWindowRows) {
        const qint64 n = std::min(MaxWindowRows, size_ - first);
        const auto window = spilled_->file->map(first * RowBytes, n * RowBytes);
        for (qint64 i = 0; i < n; ++i) {
            if (readRow(window.get(), i) == row)
                return first + i;
        }
    }
    return -1;
}

RowOrderWriter::RowOrderWriter(qint64 rows, const SortLimits& limits) : rows_(rows), cacheBytes_(limits.memoryBudget)
{
    if (rows * RowBytes <= limits.memoryBudget) {
        buffer_.reserve(static_cast<std::size_t>(rows));
    } else {
        file_ = std::make_unique<SpillFile>(limits.folder);
        buffer_.reserve(static_cast<std::size_t>(BufferRows));
    }
}

RowOrderWriter::~RowOrderWriter() = default;

void RowOrderWriter::flush()
{
    file_->append(buffer_.data(), static_cast<qint64>(buffer_.size()) * RowBytes);
    written_ += static_cast<qint64>(buffer_.size());
    buffer_.clear();
}

std::shared_ptr<const RowOrder> RowOrderWriter::finish()
{
    if (!file_) {
        if (static_cast<qint64>(buffer_.size()) != rows_)
            throw Error("The order holds another number of rows than it was made for.");
        return std::make_shared<const RowOrder>(std::move(buffer_));
    }
    // Appending flushes full buffers only: of 150000 spilled rows, 131072 are written by now and
    // 18928 are left.
    if (!buffer_.empty())
        flush();
    if (written_ != rows_)
        throw Error("The order holds another number of rows than it was made for.");
    // The constructor is private and open to this class as a friend, which make_shared is not.
    return std::shared_ptr<const RowOrder>(new RowOrder(std::move(file_), rows_, cacheBytes_));
}

} // namespace fq
