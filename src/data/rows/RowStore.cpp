/*
 * Fetches a cursor's rows into packed chunks and serves them to readers while the fetch still
 * runs. The first chunk is filled on the caller's thread and the rest on a thread of its own; each
 * is added under mutex_, and changed_ wakes whoever waits for rows, for room or for the end.
 * Chunks past the memory budget move to a mapped spill file, whose pages are let go again by least
 * recent use. Readers look for a replacement of the row first, then for the chunk that holds it. A
 * forward-only store spills nothing: it drops chunks as they are released and holds the fetch back
 * instead.
 */
#include "data/rows/RowStore.h"

#include "common/Error.h"
#include "common/Threads.h"

#include <algorithm>
#include <chrono>

#include <sys/mman.h>

namespace fq {

namespace {

const char* const NotBackward = "Rowset does not support fetching backward.";

// Rows are published a chunk at a time; the first chunks are small so the
// first rows show at once, later ones larger to keep the overhead low.
constexpr qint64 FirstChunkRows = 200;
constexpr qint64 MaxChunkRows = 16384;
// Rows of large values make for fewer rows a chunk, not larger chunks.
constexpr qint64 MaxChunkBytes = qint64(32) << 20;
// How far a forward-only fetch may run ahead of its reader.
constexpr qint64 ForwardOnlyAheadRows = 2 * MaxChunkRows;
// The spill file is mapped a segment at a time, each mapped once, so a
// row's bytes stay where they are for as long as the rows are open.
constexpr qint64 SegmentBytes = qint64(256) << 20;

// For n of 0 or more: 10 to a multiple of 4 gives 12, and 12 stays 12.
qint64 roundUp(qint64 n, qint64 to) { return (n + to - 1) / to * to; }

// Rows written one after another, where each one starts in offsets.
void writeRows(const std::vector<std::vector<Value>>& rows, std::string& bytes, std::vector<quint32>& offsets)
{
    for (const auto& row : rows) {
        // Only starts are noted; whoever adds the chunk appends the end of the last row. Offsets
        // have 32 bits, so a chunk's bytes must stay below 4 GiB.
        offsets.push_back(static_cast<quint32>(bytes.size()));
        RowWriter writer(bytes);
        for (const Value& v : row)
            writer.value(v);
    }
}

} // namespace

// A budget of 256 MiB leaves 32 MiB for touched pages; the floor of four system pages counts only
// for very small budgets.
RowStore::RowStore(std::vector<Field> fields, QString source)
    : fields(std::move(fields)), source(std::move(source)), limits_(recordsetLimits())
{
    // An eighth of the budget for the pages of spilled rows being read, a
    // quarter left to an order, the rest for the rows held: together they
    // stay within it.
    touchedLimit_ = std::max<qint64>(limits_.memoryBudget / 8, 4 * systemPageSize());
    fetchState_.chunkRows = FirstChunkRows;
}

RowStore::~RowStore()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a fetcher about to sleep in waitForRoom() cannot miss both
        // the flag and the wake-up.
        cancelled_ = true;
    }
    changed_.notify_all();
    {
        // The engine stops too, so the join below waits for no statement.
        std::lock_guard lock(cursorMutex_);
        if (fetchingCursor_ != nullptr)
            fetchingCursor_->cancel();
    }
    if (fetcher_.joinable())
        fetcher_.join();
}

// fetchChunks() gives false at the end of the rows, on an error and on a cancel alike. The
// listener then hears of the end on this thread, before startFetch() returns.
void RowStore::startFetch(std::unique_ptr<Cursor> cursor, Recordset::FetchListener listener)
{
    // The first chunk here: a result that fits it, as most of a script's
    // statements do, needs no thread at all.
    if (!fetchChunks(*cursor, listener, 1)) {
        cursor.reset(); // closes the statement: no read lock outlives the fetch
        notifyFinished(listener);
        return;
    }
    {
        // Registered before the thread starts, so that a stop coming right after finds a cursor to
        // cancel.
        std::lock_guard lock(cursorMutex_);
        fetchingCursor_ = cursor.get();
    }
    try {
        fetcher_ = startThread([this, c = std::move(cursor), l = std::move(listener)]() mutable {
            fetchChunks(*c, l, -1);
            {
                // Unregistered before the cursor is destroyed: stopFetch() and the destructor
                // cancel under this same lock, and so cannot reach a cursor that is gone.
                std::lock_guard lock(cursorMutex_);
                fetchingCursor_ = nullptr;
            }
            c.reset();
            notifyFinished(l);
        });
    } catch (const Error&) {
        // The cursor went with the thread that never started.
        std::lock_guard lock(cursorMutex_);
        fetchingCursor_ = nullptr;
        throw;
    }
}

void RowStore::addRows(const std::vector<std::vector<Value>>& rows)
{
    auto chunk = std::make_shared<Chunk>();
    writeRows(rows, chunk->bytes, chunk->ownOffsets);
    // A total of 0 makes publish() keep the chunk in memory whatever its size. It also becomes the
    // published count, so this is for a store that has no rows yet.
    qint64 total = 0;
    publish(std::move(chunk), total);
    finished_ = true;
    listenerDone_ = true;
}

// From here on publish() no longer spills, release() drops chunks and waitForRoom() holds the
// fetch back.
void RowStore::setForwardOnly()
{
    std::lock_guard lock(mutex_);
    forwardOnly_ = true;
}

void RowStore::release(qint64 row)
{
    {
        std::lock_guard lock(mutex_);
        if (!forwardOnly_)
            return;
        for (; releasedChunks_ < chunks_.size(); ++releasedChunks_) {
            auto& chunk = chunks_[releasedChunks_];
            // A chunk goes only when all of it lies before row: one holding rows 200 to 999 stays
            // at release(999) and goes at release(1000).
            if (chunk->firstRow + chunk->rows > row)
                break;
            resident_ -= chunk->memoryBytes();
            // The slot stays, empty, so later chunks keep their index. A reader that still holds
            // the chunk's pointer keeps the rows alive.
            chunk.reset();
        }
        // A release of an earlier row must not take back room already given to the fetch.
        consumed_ = std::max(consumed_, row);
    }
    changed_.notify_all();
}

qint64 RowStore::count() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

bool RowStore::isFinished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

qint64 RowStore::memoryInUse() const
{
    std::lock_guard lock(mutex_);
    // The pages of spilled rows count with their limit, not with what is mapped in just now.
    return resident_ + touchedLimit_;
}

Recordset::Storage RowStore::storage() const
{
    std::lock_guard lock(mutex_);
    return {resident_, spill_ ? spill_->size() : 0, spill_ ? spill_->folder() : QString()};
}

// Returns the rows published so far, which is row or less when the fetch ended before reaching it.
// Callers compare instead of taking the row for granted.
qint64 RowStore::waitForRow(qint64 row) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return published_ > row || finished_; });
    return published_;
}

qint64 RowStore::waitForRow(qint64 row, const std::stop_token& stop) const
{
    if (!stop.stop_possible())
        return waitForRow(row);
    std::unique_lock lock(mutex_);
    // A stop request does not signal changed_, so the wait wakes every 50 ms to ask for it.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return published_ > row || finished_; })) {
        if (stop.stop_requested())
            break;
    }
    return published_;
}

void RowStore::waitForEnd() const
{
    std::unique_lock lock(mutex_);
    // Nobody reads the rows a forward-only wait passes over: they go.
    if (forwardOnly_) {
        // Stays set: publish() drops the chunks still to come, and waitForRoom() no longer waits
        // for a reader.
        draining_ = true;
        changed_.notify_all();
    }
    // The end of the fetch includes telling the listener, so whoever
    // waits here sees what the listener did.
    changed_.wait(lock, [&] { return finished_ && listenerDone_; });
    if (!error_.isEmpty())
        throw Error(error_);
}

QString RowStore::fetchError() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void RowStore::stopFetch()
{
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        cancelled_ = true;
        // Tells a stop that was asked for from a failure: fetchChunks() then records no error, and
        // waitForEnd() returns without raising.
        stopped_ = true;
    }
    changed_.notify_all();
    std::lock_guard lock(cursorMutex_);
    if (fetchingCursor_ != nullptr)
        fetchingCursor_->cancel();
}

bool RowStore::fetchStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void RowStore::replaceRow(qint64 row, const std::vector<Value>& values)
{
    auto bytes = std::make_unique<std::string>();
    RowWriter writer(*bytes);
    for (const Value& v : values)
        writer.value(v);
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= published_)
        throw Error("There is no such row.");
    // The map points at the newest version while patches_ owns every version. Older ones are kept,
    // since patchOf() and patchesIn() hand out pointers that are read after the lock is gone.
    patched_[row] = bytes.get();
    patches_.push_back(std::move(bytes));
    hasPatches_ = true;
}

// Appended rows stay in memory, past the budget too, as they do not go through publish(). With
// 1000 rows published, three more become rows 1000 to 1002 and 1000 is returned.
qint64 RowStore::appendRows(const std::vector<std::vector<Value>>& rows)
{
    auto chunk = std::make_shared<Chunk>();
    writeRows(rows, chunk->bytes, chunk->ownOffsets);
    chunk->rows = static_cast<qint64>(chunk->ownOffsets.size());
    chunk->ownOffsets.push_back(static_cast<quint32>(chunk->bytes.size()));
    chunk->data = chunk->bytes.data();
    chunk->offsets = chunk->ownOffsets.data();
    std::lock_guard lock(mutex_);
    const qint64 first = published_;
    if (rows.empty())
        return first;
    chunk->firstRow = first;
    chunk->index = static_cast<qint64>(chunks_.size());
    resident_ += chunk->memoryBytes();
    chunks_.push_back(std::move(chunk));
    published_ += static_cast<qint64>(rows.size());
    // The next fetched chunk takes its first row from this total, so it must keep up with
    // published_.
    fetchState_.total = published_;
    return first;
}

// Only marks the rows: their bytes and positions stay, and count() still includes them. A row
// named twice counts once.
void RowStore::removeRows(const std::vector<qint64>& rows)
{
    std::lock_guard lock(mutex_);
    for (const qint64 row : rows)
        removed_.insert(row);
    hasRemoved_ = !removed_.empty();
}

std::set<qint64> RowStore::removedRows() const
{
    std::lock_guard lock(mutex_);
    return removed_;
}

qint64 RowStore::removedCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<qint64>(removed_.size());
}

// Gives the replaced rows from from up to but not including to, in ascending order. The range
// readers rely on that order to walk patches and rows side by side.
void RowStore::patchesIn(qint64 from, qint64 to, Patches& out) const
{
    out.clear();
    if (!hasPatches_)
        return;
    std::lock_guard lock(mutex_);
    for (auto it = patched_.lower_bound(from); it != patched_.end() && it->first < to; ++it)
        out.emplace_back(it->first, it->second);
}

const std::string* RowStore::patchOf(qint64 row) const
{
    if (!hasPatches_)
        return nullptr;
    std::lock_guard lock(mutex_);
    const auto found = patched_.find(row);
    return found == patched_.end() ? nullptr : found->second;
}

// Text and blob views in out point into the packed bytes, so in a forward-only store they last
// only until the row's chunk is released.
void RowStore::cells(qint64 row, std::vector<CellView>& out) const
{
    if (const std::string* patch = patchOf(row)) {
        viewCells(patch->data(), patch->data() + patch->size(), out);
        return;
    }
    const ChunkPtr chunk = chunkOf(row);
    const auto [begin, end] = chunk->row(row);
    viewCells(begin, end, out);
}

void RowStore::visitRange(qint64 from, qint64 to, std::vector<CellView>& cells,
                          const std::function<void(const std::vector<CellView>&)>& visit)
{
    Patches patches;
    while (from < to) {
        // Holding the pointer keeps the chunk's bytes in place for the visitor, even if it is
        // released meanwhile. Rows up to to must be published already, as nothing here waits for
        // them.
        const ChunkPtr chunk = chunkOf(from);
        const qint64 last = std::min(to, chunk->firstRow + chunk->rows);
        // One lock a chunk instead of one a row; a row replaced after this is visited with its
        // former values.
        patchesIn(from, last, patches);
        auto patch = patches.begin();
        for (; from < last; ++from) {
            if (patch != patches.end() && patch->first == from) {
                viewCells(patch->second->data(), patch->second->data() + patch->second->size(), cells);
                ++patch;
            } else {
                const auto [begin, end] = chunk->row(from);
                viewCells(begin, end, cells);
            }
            visit(cells);
        }
        release(from);
    }
}

Value RowStore::cell(qint64 row, int ordinal) const
{
    if (const std::string* patch = patchOf(row))
        return readCell(patch->data(), patch->data() + patch->size(), ordinal);
    const ChunkPtr chunk = chunkOf(row);
    const auto [begin, end] = chunk->row(row);
    return readCell(begin, end, ordinal);
}

// The caller provides room for count cells. Unlike visitRange() this releases nothing, so a range
// can be read again for another column.
void RowStore::columnCells(qint64 first, qint64 count, int ordinal, CellView* cells) const
{
    const qint64 to = first + count;
    Patches patches;
    while (first < to) {
        const ChunkPtr chunk = chunkOf(first);
        const qint64 last = std::min(to, chunk->firstRow + chunk->rows);
        patchesIn(first, last, patches);
        auto patch = patches.begin();
        for (; first < last; ++first) {
            if (patch != patches.end() && patch->first == first) {
                *cells++ = viewCell(patch->second->data(), patch->second->data() + patch->second->size(), ordinal);
                ++patch;
                continue;
            }
            const auto [begin, end] = chunk->row(first);
            *cells++ = viewCell(begin, end, ordinal);
        }
    }
}

RowStore::ChunkPtr RowStore::chunkOf(qint64 row) const
{
    ChunkPtr chunk;
    {
        std::lock_guard lock(mutex_);
        // Finds the first chunk that starts after row; the one before it holds the row. With
        // chunks starting at 0, 200 and 1000, row 200 finds the third and steps back to the
        // second. The search begins past the released chunks, whose pointers are null.
        auto it = std::upper_bound(chunks_.begin() + static_cast<std::ptrdiff_t>(releasedChunks_), chunks_.end(), row,
                                   [](qint64 r, const ChunkPtr& c) { return r < c->firstRow; });
        if (it == chunks_.begin() + static_cast<std::ptrdiff_t>(releasedChunks_))
            throw Error(NotBackward);
        chunk = *(it - 1);
    }
    if (chunk->spilled())
        touch(*chunk);
    return chunk;
}

void RowStore::touch(const Chunk& chunk) const
{
    std::lock_guard lock(touchMutex_);
    // Reading row after row stays in one chunk, so this spares most calls the lookup.
    if (!touched_.empty() && touched_.front() == &chunk)
        return;
    const auto found = touchedAt_.find(&chunk);
    if (found != touchedAt_.end()) {
        // Splicing moves the node itself, so the iterator kept in touchedAt_ stays valid.
        touched_.splice(touched_.begin(), touched_, found->second);
        return;
    }
    touched_.push_front(&chunk);
    touchedAt_[&chunk] = touched_.begin();
    touchedBytes_ += chunk.mappedLength;
    // The chunk just touched stays even if it alone is over the limit. With a limit of 32 MiB and
    // chunks of 10, the fourth makes 40 and the oldest goes, leaving 30.
    while (touchedBytes_ > touchedLimit_ && touched_.size() > 1) {
        const Chunk* oldest = touched_.back();
        touched_.pop_back();
        touchedAt_.erase(oldest);
        touchedBytes_ -= oldest->mappedLength;
        // The file keeps the bytes; a later read faults them back in.
        madvise(oldest->mapped, static_cast<size_t>(oldest->mappedLength), MADV_DONTNEED);
    }
}

// Fetches up to chunkLimit chunks, or to the end when it is negative. True means that the limit
// ended the loop and rows may remain.
bool RowStore::fetchChunks(Cursor& cursor, Recordset::FetchListener& listener, int chunkLimit)
{
    // The sizes and the total live in the store, so the thread's call goes on where the first one
    // on the caller's thread stopped.
    FetchState& f = fetchState_;
    qint64& chunkRows = f.chunkRows;
    qint64& total = f.total;
    qint64& largestRow = f.largestRow;
    qint64& averageRow = f.averageRow;
    std::shared_ptr<Chunk> chunk;
    bool more = true;
    try {
        for (int fetched = 0; !cancelled_ && (chunkLimit < 0 || fetched < chunkLimit); ++fetched) {
            waitForRoom(total);
            chunk = std::make_shared<Chunk>();
            chunk->firstRow = total;
            // Sized up front from the rows so far, so the buffer is
            // filled in place and published as it is, never regrown.
            chunk->bytes = takeSpare();
            // For 800 rows of 100 bytes on average and 300 at most, 80000 + 600 bytes. Before any
            // row is known it is 64 KiB.
            chunk->bytes.reserve(static_cast<std::size_t>(
                averageRow > 0 ? std::min(chunkRows * averageRow, MaxChunkBytes) + 2 * largestRow : 64 * 1024));
            chunk->ownOffsets.reserve(static_cast<std::size_t>(chunkRows + 1));
            while (static_cast<qint64>(chunk->ownOffsets.size()) < chunkRows && !cancelled_) {
                // At a start of 0 the row is taken however large it is, so a chunk gets at least
                // one row and the fetch moves on.
                const auto start = chunk->bytes.size();
                // A row as large as the largest so far might not fit: the next chunk takes it.
                if (start > 0 && start + static_cast<std::size_t>(largestRow) > chunk->bytes.capacity())
                    break;
                RowWriter writer(chunk->bytes);
                try {
                    more = cursor.fetch(writer);
                } catch (...) {
                    chunk->bytes.resize(start); // drop the half-written row
                    throw;
                }
                if (!more) {
                    chunk->bytes.resize(start);
                    break;
                }
                largestRow = std::max(largestRow, static_cast<qint64>(chunk->bytes.size() - start));
                // Noted only once the row is whole, so that what the handler below publishes after
                // a failure has no partial row.
                chunk->ownOffsets.push_back(static_cast<quint32>(start));
            }
            if (!chunk->ownOffsets.empty())
                averageRow = static_cast<qint64>(chunk->bytes.size() / chunk->ownOffsets.size()) + 1;
            publish(std::move(chunk), total);
            // The last chunk is not announced here; notifyFinished() reports the final count.
            if (listener && more)
                listener(total, false);
            if (!more)
                break;
            // Chunks grow from 200 rows to 800, 3200, 12800 and then 16384.
            chunkRows = std::min(chunkRows * 4, MaxChunkRows);
        }
    } catch (const std::exception& e) {
        // The rows read before the failure stay readable.
        try {
            // The pointer is null when the failure came after the chunk was handed over, as from
            // the listener; publish() then does nothing.
            publish(std::move(chunk), total);
        } catch (const std::exception&) {
            // The spill file refused them too; the first failure is the one to tell.
        }
        std::lock_guard lock(mutex_);
        // A fetch stopped as asked fails because its statement was
        // cancelled: that is the stop, not an error.
        if (!stopped_)
            error_ = describe(e);
        return false;
    }
    return more && !cancelled_;
}

// Asked before a chunk, not before a row: a fetch 32767 rows ahead may still add 16384 more.
void RowStore::waitForRoom(qint64 total)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return cancelled_ || !forwardOnly_ || draining_ || total - consumed_ < ForwardOnlyAheadRows; });
}

// Hands on the buffer of the last spilled chunk, so that a fetch that spills need not allocate a
// new one for each chunk.
std::string RowStore::takeSpare()
{
    std::string spare = std::move(spare_);
    spare.clear();
    return spare;
}

void RowStore::publish(std::shared_ptr<Chunk> chunk, qint64& total)
{
    if (!chunk || chunk->ownOffsets.empty())
        return;
    chunk->rows = static_cast<qint64>(chunk->ownOffsets.size());
    // One offset more than there are rows, so the last row has an end like the others.
    chunk->ownOffsets.push_back(static_cast<quint32>(chunk->bytes.size()));
    bool spill;
    {
        std::lock_guard lock(mutex_);
        // With a budget of 256 MiB, 32 for touched pages and 64 for an order leave 160 MiB for
        // rows held. The first chunk stays in memory in any case.
        spill = !forwardOnly_
            && resident_ + chunk->memoryBytes()
                > limits_.memoryBudget - touchedLimit_ - orderShare(limits_.memoryBudget)
            && total > 0;
    }
    if (spill) {
        // Done without the mutex, so readers go on during the write; nobody else can see the chunk
        // yet.
        spillChunk(*chunk);
    } else {
        chunk->data = chunk->bytes.data();
        chunk->offsets = chunk->ownOffsets.data();
    }
    total += chunk->rows;
    {
        std::lock_guard lock(mutex_);
        chunk->index = static_cast<qint64>(chunks_.size());
        resident_ += chunk->memoryBytes();
        if (draining_) {
            resident_ -= chunk->memoryBytes();
            // An empty slot stands for the dropped chunk, so the indexes of later ones still match
            // their places.
            chunks_.push_back(nullptr);
            releasedChunks_ = chunks_.size();
            consumed_ = total;
        } else {
            chunks_.push_back(std::move(chunk));
        }
        // Raised under the same lock that added the chunk, so whoever sees the new count also
        // finds the rows.
        published_ = total;
    }
    changed_.notify_all();
}

void RowStore::spillChunk(Chunk& chunk)
{
    // The data is padded to four bytes so the offsets after it can be read in place as quint32,
    // and the whole to a page because madvise works on whole pages. With 4 KiB pages, 1001 bytes
    // and 3 offsets take 1004 + 12, rounded up to 4096.
    const qint64 dataBytes = roundUp(static_cast<qint64>(chunk.bytes.size()), sizeof(quint32));
    const auto offsetBytes = static_cast<qint64>(chunk.ownOffsets.size() * sizeof(quint32));
    const qint64 length = roundUp(dataBytes + offsetBytes, systemPageSize());
    if (!spill_) {
        auto file = std::make_unique<SpillFile>(limits_.spillFolder);
        // Only the assignment needs the lock, for storage() reads spill_ from other threads.
        std::lock_guard lock(mutex_);
        spill_ = std::move(file);
    }
    if (segments_.empty() || segmentUsed_ + length > segments_.back().length) {
        Segment segment;
        segment.start = spill_->size();
        // A chunk larger than a usual segment gets one of its own size.
        segment.length = std::max(SegmentBytes, length);
        // The file must reach this far before the mapping is read, as touching mapped pages past a
        // file's end kills the process.
        spill_->resize(segment.start + segment.length);
        segment.map = spill_->map(segment.start, segment.length);
        segments_.push_back(std::move(segment));
        segmentUsed_ = 0;
    }
    const Segment& segment = segments_.back();
    const qint64 at = segment.start + segmentUsed_;
    spill_->writeAt(at, chunk.bytes.data(), static_cast<qint64>(chunk.bytes.size()));
    spill_->writeAt(at + dataBytes, chunk.ownOffsets.data(), offsetBytes);
    segmentUsed_ += length;
    chunk.mapped = const_cast<char*>(segment.map.get()) + (at - segment.start);
    chunk.mappedLength = length;
    chunk.data = chunk.mapped;
    chunk.offsets = reinterpret_cast<const quint32*>(chunk.mapped + dataBytes);
    spare_ = std::move(chunk.bytes);
    chunk.bytes = std::string();
    // Assigning a new vector frees the memory, where clear() would keep it.
    chunk.ownOffsets = std::vector<quint32>();
    // Just written: the pages need not stay in this process.
    madvise(chunk.mapped, static_cast<size_t>(length), MADV_DONTNEED);
}

void RowStore::notifyFinished(Recordset::FetchListener& listener)
{
    qint64 total;
    {
        std::lock_guard lock(mutex_);
        // Set before the listener runs, so it sees a finished fetch. It is called without the lock
        // and may ask the store, but must not call waitForEnd(), which waits for it to return.
        finished_ = true;
        total = published_;
    }
    changed_.notify_all();
    if (listener)
        listener(total, true);
    {
        std::lock_guard lock(mutex_);
        listenerDone_ = true;
    }
    changed_.notify_all();
}

} // namespace fq
