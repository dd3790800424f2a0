#include "data/Recordset.h"

#include "common/Error.h"
#include "data/Criteria.h"
#include "data/Cursor.h"
#include "data/RowOrder.h"

#include "common/SpillFile.h"

#include <QCollator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <sys/mman.h>

namespace fq {

namespace {

const char* const NoCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted. "
    "Requested operation requires a current record.";
const char* const ObjectClosed = "Operation is not allowed when the object is closed.";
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

qint64 roundUp(qint64 n, qint64 to) { return (n + to - 1) / to * to; }

qint64 envBudget()
{
    bool ok = false;
    const qint64 mib = qEnvironmentVariable("FORMQUILL_MEMORY_BUDGET").toLongLong(&ok);
    return ok && mib > 0 ? mib << 20 : RecordsetLimits{}.memoryBudget;
}

std::mutex limitsMutex;
RecordsetLimits& limitsInForce()
{
    static RecordsetLimits limits{envBudget(), {}};
    return limits;
}

// A published run of rows; never changed again. offsets holds rows + 1
// entries, the last the end of the row bytes.
struct Chunk {
    qint64 index = 0;
    qint64 firstRow = 0;
    qint64 rows = 0;
    const char* data = nullptr;
    const quint32* offsets = nullptr;
    // Held in memory...
    std::string bytes;
    std::vector<quint32> ownOffsets;
    // ...or in the spill file: the page-aligned range it takes in a mapping.
    char* mapped = nullptr;
    qint64 mappedLength = 0;

    bool spilled() const { return mapped != nullptr; }
    qint64 memoryBytes() const
    {
        return static_cast<qint64>(bytes.capacity() + ownOffsets.capacity() * sizeof(quint32));
    }
    std::pair<const char*, const char*> row(qint64 r) const
    {
        const auto i = static_cast<std::size_t>(r - firstRow);
        return {data + offsets[i], data + offsets[i + 1]};
    }
};

using ChunkPtr = std::shared_ptr<const Chunk>;

} // namespace

RecordsetLimits recordsetLimits()
{
    std::lock_guard lock(limitsMutex);
    return limitsInForce();
}

void setRecordsetLimits(const RecordsetLimits& limits)
{
    std::lock_guard lock(limitsMutex);
    limitsInForce() = limits;
}

// The rows of one result, shared by a recordset and its clones. Filled by
// a fetching thread; a published chunk is never changed again.
//
// Rows are held in memory up to the budget; later chunks go to a spill file
// and are read back through its mapping. Of the spilled chunks only the
// ones read lately keep their pages in the process: the others are given
// back to the system, which reads them from the file again when asked.
class RowStore {
public:
    RowStore(std::vector<Field> fields, QString source)
        : fields(std::move(fields)), source(std::move(source)), limits_(recordsetLimits())
    {
        // A quarter of the budget for the pages of spilled rows being read.
        touchedLimit_ = std::max<qint64>(limits_.memoryBudget / 4, 4 * systemPageSize());
    }

    ~RowStore()
    {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
        if (fetcher.joinable())
            fetcher.join();
    }

    void startFetch(std::unique_ptr<Cursor> cursor, Recordset::FetchListener listener)
    {
        fetcher = std::thread([this, c = std::move(cursor), l = std::move(listener)]() mutable {
            fetchAll(*c, l);
            c.reset();  // closes the statement: no read lock outlives the fetch
            notifyFinished(l);
        });
    }

    void addRows(const std::vector<std::vector<Value>>& rows)
    {
        auto chunk = std::make_shared<Chunk>();
        for (const auto& row : rows) {
            chunk->ownOffsets.push_back(static_cast<quint32>(chunk->bytes.size()));
            RowWriter writer(chunk->bytes);
            for (const Value& v : row)
                writer.value(v);
        }
        qint64 total = 0;
        publish(std::move(chunk), total);
        finished = true;
        listenerDone = true;
    }

    void setForwardOnly()
    {
        std::lock_guard lock(mutex);
        forwardOnly_ = true;
    }

    // A forward-only store lets go of the chunks before row.
    void release(qint64 row)
    {
        {
            std::lock_guard lock(mutex);
            if (!forwardOnly_)
                return;
            for (; releasedChunks_ < chunks.size(); ++releasedChunks_) {
                auto& chunk = chunks[releasedChunks_];
                if (chunk->firstRow + chunk->rows > row)
                    break;
                resident_ -= chunk->memoryBytes();
                chunk.reset();
            }
            consumed_ = std::max(consumed_, row);
        }
        changed.notify_all();
    }

    qint64 count() const
    {
        std::lock_guard lock(mutex);
        return published;
    }

    bool isFinished() const
    {
        std::lock_guard lock(mutex);
        return finished;
    }

    Recordset::Storage storage() const
    {
        std::lock_guard lock(mutex);
        return {resident_, spill_ ? spill_->size() : 0, spill_ ? spill_->path() : QString()};
    }

    // Waits until more than row rows are there or the fetch has ended.
    qint64 waitForRow(qint64 row) const
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return published > row || finished; });
        return published;
    }

    // The same, but gives up (with the rows there so far) once stop says so.
    qint64 waitForRow(qint64 row, const std::function<bool()>& stop) const
    {
        if (!stop)
            return waitForRow(row);
        std::unique_lock lock(mutex);
        while (!changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return published > row || finished; })) {
            if (stop())
                break;
        }
        return published;
    }

    void waitForEnd() const
    {
        std::unique_lock lock(mutex);
        // Nobody reads the rows a forward-only wait passes over: they go.
        if (forwardOnly_) {
            draining_ = true;
            changed.notify_all();
        }
        // The end of the fetch includes telling the listener, so whoever
        // waits here sees what the listener did.
        changed.wait(lock, [&] { return finished && listenerDone; });
        if (!error.isEmpty())
            throw Error(error);
    }

    QString fetchError() const
    {
        std::lock_guard lock(mutex);
        return error;
    }

    void cells(qint64 row, std::vector<CellView>& out) const
    {
        const ChunkPtr chunk = chunkOf(row);
        const auto [begin, end] = chunk->row(row);
        viewCells(begin, end, out);
    }

    // Visits rows from to to in fetched order, locking once per chunk.
    void visitRange(qint64 from, qint64 to, std::vector<CellView>& cells,
                    const std::function<void(const std::vector<CellView>&)>& visit)
    {
        while (from < to) {
            const ChunkPtr chunk = chunkOf(from);
            const qint64 last = std::min(to, chunk->firstRow + chunk->rows);
            for (; from < last; ++from) {
                const auto [begin, end] = chunk->row(from);
                viewCells(begin, end, cells);
                visit(cells);
            }
            release(from);
        }
    }

    Value cell(qint64 row, int ordinal) const
    {
        const ChunkPtr chunk = chunkOf(row);
        const auto [begin, end] = chunk->row(row);
        return readCell(begin, end, ordinal);
    }

    const std::vector<Field> fields;
    const QString source;

private:
    ChunkPtr chunkOf(qint64 row) const
    {
        ChunkPtr chunk;
        {
            std::lock_guard lock(mutex);
            auto it = std::upper_bound(chunks.begin() + static_cast<std::ptrdiff_t>(releasedChunks_), chunks.end(), row,
                [](qint64 r, const ChunkPtr& c) { return r < c->firstRow; });
            if (it == chunks.begin() + static_cast<std::ptrdiff_t>(releasedChunks_))
                throw Error(NotBackward);
            chunk = *(it - 1);
        }
        if (chunk->spilled())
            touch(*chunk);
        return chunk;
    }

    // Keeps the pages of the spilled chunks read lately; the pages of the
    // one read longest ago go back to the system past the limit.
    void touch(const Chunk& chunk) const
    {
        std::lock_guard lock(touchMutex_);
        if (!touched_.empty() && touched_.front() == &chunk)
            return;
        const auto found = touchedAt_.find(&chunk);
        if (found != touchedAt_.end()) {
            touched_.splice(touched_.begin(), touched_, found->second);
            return;
        }
        touched_.push_front(&chunk);
        touchedAt_[&chunk] = touched_.begin();
        touchedBytes_ += chunk.mappedLength;
        while (touchedBytes_ > touchedLimit_ && touched_.size() > 1) {
            const Chunk* oldest = touched_.back();
            touched_.pop_back();
            touchedAt_.erase(oldest);
            touchedBytes_ -= oldest->mappedLength;
            // The file keeps the bytes; a later read faults them back in.
            madvise(oldest->mapped, static_cast<size_t>(oldest->mappedLength), MADV_DONTNEED);
        }
    }

    void fetchAll(Cursor& cursor, Recordset::FetchListener& listener)
    {
        qint64 chunkRows = FirstChunkRows;
        qint64 total = 0;
        qint64 largestRow = 0;
        qint64 averageRow = 0;
        std::shared_ptr<Chunk> chunk;
        try {
            while (!cancelled) {
                waitForRoom(total);
                chunk = std::make_shared<Chunk>();
                chunk->firstRow = total;
                // Sized up front from the rows so far, so the buffer is
                // filled in place and published as it is, never regrown.
                chunk->bytes = takeSpare();
                chunk->bytes.reserve(static_cast<std::size_t>(
                    averageRow > 0 ? std::min(chunkRows * averageRow, MaxChunkBytes) + 2 * largestRow : 64 * 1024));
                chunk->ownOffsets.reserve(static_cast<std::size_t>(chunkRows + 1));
                bool more = true;
                while (static_cast<qint64>(chunk->ownOffsets.size()) < chunkRows && !cancelled) {
                    const auto start = chunk->bytes.size();
                    // A row as large as the largest so far might not fit: the next chunk takes it.
                    if (start > 0 && start + static_cast<std::size_t>(largestRow) > chunk->bytes.capacity())
                        break;
                    RowWriter writer(chunk->bytes);
                    try {
                        more = cursor.fetch(writer);
                    } catch (...) {
                        chunk->bytes.resize(start);  // drop the half-written row
                        throw;
                    }
                    if (!more) {
                        chunk->bytes.resize(start);
                        break;
                    }
                    largestRow = std::max(largestRow, static_cast<qint64>(chunk->bytes.size() - start));
                    chunk->ownOffsets.push_back(static_cast<quint32>(start));
                }
                if (!chunk->ownOffsets.empty())
                    averageRow = static_cast<qint64>(chunk->bytes.size() / chunk->ownOffsets.size()) + 1;
                publish(std::move(chunk), total);
                if (listener && more)
                    listener(total, false);
                if (!more)
                    break;
                chunkRows = std::min(chunkRows * 4, MaxChunkRows);
            }
        } catch (const std::exception& e) {
            // The rows read before the failure stay readable.
            try {
                publish(std::move(chunk), total);
            } catch (const std::exception&) {
                // The spill file refused them too; the first failure is the one to tell.
            }
            std::lock_guard lock(mutex);
            error = QString::fromUtf8(e.what());
        }
    }

    // A forward-only fetch waits while its reader is far behind.
    void waitForRoom(qint64 total)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return cancelled || !forwardOnly_ || draining_ || total - consumed_ < ForwardOnlyAheadRows;
        });
    }

    std::string takeSpare()
    {
        std::string spare = std::move(spare_);
        spare.clear();
        return spare;
    }

    void publish(std::shared_ptr<Chunk> chunk, qint64& total)
    {
        if (!chunk || chunk->ownOffsets.empty())
            return;
        chunk->rows = static_cast<qint64>(chunk->ownOffsets.size());
        chunk->ownOffsets.push_back(static_cast<quint32>(chunk->bytes.size()));
        bool spill;
        {
            std::lock_guard lock(mutex);
            spill = !forwardOnly_ && resident_ + chunk->memoryBytes() > limits_.memoryBudget && total > 0;
        }
        if (spill) {
            spillChunk(*chunk);
        } else {
            chunk->data = chunk->bytes.data();
            chunk->offsets = chunk->ownOffsets.data();
        }
        total += chunk->rows;
        {
            std::lock_guard lock(mutex);
            chunk->index = static_cast<qint64>(chunks.size());
            resident_ += chunk->memoryBytes();
            if (draining_) {
                resident_ -= chunk->memoryBytes();
                chunks.push_back(nullptr);
                releasedChunks_ = chunks.size();
                consumed_ = total;
            } else {
                chunks.push_back(std::move(chunk));
            }
            published = total;
        }
        changed.notify_all();
    }

    // Writes the chunk's rows and offsets into the spill file, points the
    // chunk at them, and keeps its buffer for the next chunk.
    void spillChunk(Chunk& chunk)
    {
        const qint64 dataBytes = roundUp(static_cast<qint64>(chunk.bytes.size()), sizeof(quint32));
        const auto offsetBytes = static_cast<qint64>(chunk.ownOffsets.size() * sizeof(quint32));
        const qint64 length = roundUp(dataBytes + offsetBytes, systemPageSize());
        if (!spill_) {
            auto file = std::make_unique<SpillFile>(limits_.spillFolder);
            std::lock_guard lock(mutex);
            spill_ = std::move(file);
        }
        if (segments_.empty() || segmentUsed_ + length > segments_.back().length) {
            Segment segment;
            segment.start = spill_->size();
            segment.length = std::max(SegmentBytes, length);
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
        chunk.ownOffsets = std::vector<quint32>();
        // Just written: the pages need not stay in this process.
        madvise(chunk.mapped, static_cast<size_t>(length), MADV_DONTNEED);
    }

    void notifyFinished(Recordset::FetchListener& listener)
    {
        qint64 total;
        {
            std::lock_guard lock(mutex);
            finished = true;
            total = published;
        }
        changed.notify_all();
        if (listener)
            listener(total, true);
        {
            std::lock_guard lock(mutex);
            listenerDone = true;
        }
        changed.notify_all();
    }

    struct Segment {
        qint64 start = 0;
        qint64 length = 0;
        std::shared_ptr<const char> map;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<ChunkPtr> chunks;
    std::size_t releasedChunks_ = 0;
    qint64 published = 0;
    bool finished = false;
    bool listenerDone = false;
    QString error;
    std::atomic<bool> cancelled{false};
    bool forwardOnly_ = false;
    mutable bool draining_ = false;
    qint64 consumed_ = 0;
    qint64 resident_ = 0;
    const RecordsetLimits limits_;
    std::thread fetcher;

    // The fetching thread's alone, but for the file's size and path.
    std::unique_ptr<SpillFile> spill_;
    std::vector<Segment> segments_;
    qint64 segmentUsed_ = 0;
    std::string spare_;

    mutable std::mutex touchMutex_;
    mutable std::list<const Chunk*> touched_;
    mutable std::unordered_map<const Chunk*, std::list<const Chunk*>::iterator> touchedAt_;
    mutable qint64 touchedBytes_ = 0;
    qint64 touchedLimit_ = 0;
};

Recordset::Recordset() = default;

Recordset::Recordset(std::vector<Field> fields, std::vector<std::vector<Value>> rows, QString source)
    : store_(std::make_shared<RowStore>(std::move(fields), std::move(source)))
{
    store_->addRows(rows);
}

Recordset::Recordset(std::unique_ptr<Cursor> cursor, QString source, FetchListener listener)
    : store_(std::make_shared<RowStore>(cursor->fields(), std::move(source)))
{
    store_->startFetch(std::move(cursor), std::move(listener));
}

bool Recordset::isOpen() const { return store_ != nullptr; }

void Recordset::close()
{
    store_.reset();
    order_.reset();
    position_ = 0;
}

void Recordset::requireOpen() const
{
    if (!store_)
        throw Error(ObjectClosed);
}

int Recordset::fieldCount() const
{
    requireOpen();
    return static_cast<int>(store_->fields.size());
}

const Field& Recordset::field(int ordinal) const
{
    requireOpen();
    if (ordinal < 0 || ordinal >= fieldCount())
        throw Error("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return store_->fields[static_cast<std::size_t>(ordinal)];
}

const std::vector<Field>& Recordset::fields() const
{
    requireOpen();
    return store_->fields;
}

int Recordset::fieldIndex(const QString& name) const
{
    requireOpen();
    for (std::size_t i = 0; i < store_->fields.size(); ++i) {
        if (store_->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString Recordset::source() const
{
    requireOpen();
    return store_->source;
}

qint64 Recordset::recordCount() const
{
    waitForFetch();
    return store_->count();
}

qint64 Recordset::rowsFetched() const
{
    requireOpen();
    return store_->count();
}

bool Recordset::fetchFinished() const
{
    requireOpen();
    return store_->isFinished();
}

void Recordset::waitForFetch() const
{
    requireOpen();
    store_->waitForEnd();
}

QString Recordset::fetchError() const
{
    requireOpen();
    return store_->fetchError();
}

// Rows known to exist at position_ or beyond; waits only as far as needed.
qint64 Recordset::availableRows() const { return store_->waitForRow(position_); }

bool Recordset::bof() const
{
    requireOpen();
    return position_ < 0 || store_->waitForRow(0) == 0;
}

bool Recordset::eof() const
{
    requireOpen();
    return position_ >= availableRows();
}

void Recordset::requireCurrent() const
{
    if (bof() || eof())
        throw Error(NoCurrentRecord);
}

void Recordset::moveFirst()
{
    requireOpen();
    position_ = 0;
}

void Recordset::moveLast()
{
    requireOpen();
    waitForFetch();
    position_ = std::max<qint64>(store_->count() - 1, 0);
}

void Recordset::moveNext()
{
    requireOpen();
    if (eof())
        throw Error(NoCurrentRecord);
    ++position_;
}

void Recordset::movePrevious()
{
    requireOpen();
    if (position_ < 0)
        throw Error(NoCurrentRecord);
    --position_;
}

qint64 Recordset::absolutePosition() const
{
    requireOpen();
    if (bof() || eof())
        return -1;
    return position_ + 1;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    requireOpen();
    if (position < 1 || store_->waitForRow(position - 1) < position)
        throw Error("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    position_ = position - 1;
}

qint64 Recordset::orderedRow(qint64 position) const
{
    return order_ ? order_->rowAt(position) : position;
}

Recordset::Bookmark Recordset::bookmark() const
{
    requireCurrent();
    return orderedRow(position_);
}

void Recordset::setBookmark(Bookmark bookmark)
{
    requireOpen();
    if (!order_) {
        if (bookmark < 0 || store_->waitForRow(bookmark) <= bookmark)
            throw Error("The bookmark is not valid.");
        position_ = bookmark;
        return;
    }
    const qint64 position = order_->positionOf(bookmark);
    if (position < 0)
        throw Error("The bookmark is not valid.");
    position_ = position;
}

Value Recordset::value(int ordinal) const
{
    requireCurrent();
    field(ordinal);
    return store_->cell(orderedRow(position_), ordinal);
}

Value Recordset::valueAt(qint64 row, int ordinal) const
{
    requireOpen();
    field(ordinal);
    if (row < 0 || store_->waitForRow(row) <= row)
        throw Error(NoCurrentRecord);
    return store_->cell(orderedRow(row), ordinal);
}

void Recordset::forEachRecord(const std::function<void(const std::vector<CellView>&)>& visit)
{
    requireOpen();
    std::vector<CellView> cells;
    qint64 row = std::max<qint64>(position_, 0);
    for (;;) {
        const qint64 available = store_->waitForRow(row);
        if (row >= available)
            break;
        if (!order_) {
            store_->visitRange(row, available, cells, visit);
            row = available;
        } else {
            // The order is read a batch at a time: it may be in a spill file.
            std::vector<qint64> rows(4096);
            while (row < available) {
                const qint64 batch = std::min<qint64>(available - row, static_cast<qint64>(rows.size()));
                order_->rowsAt(row, batch, rows.data());
                for (qint64 i = 0; i < batch; ++i) {
                    store_->cells(rows[static_cast<std::size_t>(i)], cells);
                    visit(cells);
                }
                row += batch;
            }
        }
        position_ = row;
    }
    position_ = row;
}

void Recordset::setForwardOnly()
{
    requireOpen();
    store_->setForwardOnly();
}

Recordset::Storage Recordset::storage() const
{
    requireOpen();
    return store_->storage();
}

Recordset Recordset::clone() const
{
    requireOpen();
    return *this;
}

void Recordset::sort(const QString& criterion, const QLocale& locale, const std::function<bool()>& stopRequested)
{
    requireOpen();
    const QString text = criterion.trimmed();
    if (text.isEmpty()) {
        order_.reset();
        sortCriterion_.clear();
        position_ = 0;
        return;
    }
    QString name = text;
    bool descending = false;
    if (text.endsWith(" DESC", Qt::CaseInsensitive)) {
        descending = true;
        name.chop(5);
    } else if (text.endsWith(" ASC", Qt::CaseInsensitive)) {
        name.chop(4);
    }
    name = name.trimmed();
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    const int ordinal = fieldIndex(name);
    if (ordinal < 0)
        throw Error("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    // A stop while the rows still arrive ends the wait as well as the sort.
    while (stopRequested && !store_->isFinished()) {
        store_->waitForRow(store_->count(), stopRequested);
        if (stopRequested())
            return;
    }
    waitForFetch();

    const qint64 n = store_->count();
    const int type = store_->fields[static_cast<std::size_t>(ordinal)].type;
    const LocaleRules rules(locale);
    const RecordsetLimits limits = recordsetLimits();
    SortLimits sortLimits;
    sortLimits.memoryBudget = limits.memoryBudget;
    sortLimits.folder = limits.spillFolder;
    sortLimits.stopRequested = stopRequested;
    auto order = sortRows(
        n, [&](qint64 row) { return sortKey(store_->cell(row, ordinal), type, rules); }, descending, sortLimits);
    if (!order)
        return;  // stopped: the order stays as it was
    order_ = std::move(order);
    sortCriterion_ = criterion;
    position_ = 0;
}

QString Recordset::sortCriterion() const { return sortCriterion_; }

void Recordset::takeOrderOf(const Recordset& sorted)
{
    requireOpen();
    if (sorted.store_ != store_)
        throw Error("The sorted cursor is not over these rows.");
    order_ = sorted.order_;
    sortCriterion_ = sorted.sortCriterion_;
    position_ = 0;
}

void Recordset::find(const QString& criterionText, qint64 skipRecords, const QLocale& locale,
                     const std::function<bool()>& stopRequested)
{
    requireOpen();
    const Criterion criterion = parseCriterion(criterionText);
    const int ordinal = fieldIndex(criterion.field);
    if (ordinal < 0)
        throw Error("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    const int type = store_->fields[static_cast<std::size_t>(ordinal)].type;
    const LocaleRules rules(locale);
    const CriterionMatcher matcher(criterion, type, rules);
    qint64 row = std::max<qint64>(position_, 0) + skipRecords;
    while (row < store_->waitForRow(row, stopRequested)) {
        if (stopRequested && stopRequested())
            break;
        if (matcher.matches(store_->cell(orderedRow(row), ordinal))) {
            position_ = row;
            return;
        }
        ++row;
    }
    position_ = store_->count();
}

} // namespace fq
