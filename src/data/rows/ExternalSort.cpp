#include "data/rows/RowOrder.h"

#include "common/Error.h"
#include "common/SpillFile.h"
#include "data/rows/SortWork.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fq {

using namespace sorting;

namespace {

// Asks the stop token at the first call, then every interval calls; the
// interval is a power of two, so a comparison pays a mask, not a division.
class StopCheck {
public:
    StopCheck(std::stop_token stop, qint64 interval)
        : stop_(std::move(stop)), possible_(stop_.stop_possible()), mask_(interval - 1)
    {
        Q_ASSERT(interval > 0 && (interval & mask_) == 0);
    }

    void operator()()
    {
        if (possible_ && (count_++ & mask_) == 0 && stop_.stop_requested())
            throw Stopped();
    }

private:
    std::stop_token stop_;
    bool possible_;
    qint64 mask_;
    qint64 count_ = 0;
};

// A null, number or date key with its row: the key's order is its first
// eight bytes' (nulls first, then numbers as numbers), ties go by row, so a
// plain sort of these is the stable sort, and a merge needs nothing else.
struct NumberRecord {
    quint64 key = 0;
    qint64 row = 0;

    bool operator<(const NumberRecord& other) const
    {
        return key != other.key ? key < other.key : row < other.row;
    }
};
constexpr qint64 NumberRecordBytes = sizeof(NumberRecord);

// Consecutive row numbers in a spill file, counted in rows from its start.
struct Run {
    qint64 first = 0;
    qint64 count = 0;
};

// A run's records in order, mapped a window at a time.
template <typename Record>
class RecordReader {
public:
    static constexpr qint64 RecordBytes = sizeof(Record);

    RecordReader(const SpillFile& file, const Run& run, qint64 windowRows)
        : file_(&file), next_(run.first), end_(run.first + run.count), windowRows_(windowRows),
          windowFirst_(run.first), windowEnd_(run.first) {}

    bool atEnd() const { return next_ == end_; }

    Record take()
    {
        if (next_ == windowEnd_) {
            window_.reset();  // unmapped before the next is mapped
            const qint64 count = std::min(windowRows_, end_ - next_);
            window_ = file_->map(next_ * RecordBytes, count * RecordBytes);
            windowFirst_ = next_;
            windowEnd_ = next_ + count;
        }
        Record record;
        std::memcpy(&record, window_.get() + (next_++ - windowFirst_) * RecordBytes, RecordBytes);
        if (next_ == end_)
            window_.reset();
        return record;
    }

private:
    const SpillFile* file_;
    qint64 next_;
    qint64 end_;
    qint64 windowRows_;
    std::shared_ptr<const char> window_;
    qint64 windowFirst_;
    qint64 windowEnd_;
};

// A keyed run: records of a key's length (four bytes), its bytes and its
// row (eight bytes), in the order of their keys, from offset on.
struct KeyedRun {
    qint64 offset = 0;
    qint64 bytes = 0;
};

// Reads a keyed run's records in order through a window mapped at a time;
// a record that runs past the window's end has a window of its own.
class KeyedRunReader {
public:
    KeyedRunReader(const SpillFile& file, const KeyedRun& run, qint64 windowBytes)
        : file_(&file), next_(run.offset), end_(run.offset + run.bytes), windowBytes_(windowBytes) {}

    bool atEnd() const { return next_ == end_; }

    // The next record: its key stays readable until the next call, or
    // until the reader goes.
    void take(std::string_view& key, qint64& row)
    {
        quint32 length = 0;
        std::memcpy(&length, bytes(sizeof length), sizeof length);
        const char* record = bytes(sizeof length + length + RowBytes);
        key = std::string_view(record + sizeof length, length);
        std::memcpy(&row, record + sizeof length + length, RowBytes);
        next_ += static_cast<qint64>(sizeof length + length + RowBytes);
    }

private:
    // count bytes from next_ on, mapped.
    const char* bytes(qint64 count)
    {
        if (next_ + count > windowEnd_) {
            window_.reset();  // unmapped before the next is mapped
            windowStart_ = next_;
            windowEnd_ = std::min(end_, next_ + std::max(windowBytes_, count));
            window_ = file_->map(windowStart_, windowEnd_ - windowStart_);
        }
        return window_.get() + (next_ - windowStart_);
    }

    const SpillFile* file_;
    qint64 next_;
    qint64 end_;
    qint64 windowBytes_;
    std::shared_ptr<const char> window_;
    qint64 windowStart_ = 0;
    qint64 windowEnd_ = 0;
};

// Appends keyed records to a spill file through a buffer.
class KeyedRunWriter {
public:
    KeyedRunWriter(SpillFile& file, qint64 bufferBytes)
        : file_(file), bufferBytes_(bufferBytes), position_(file.size())
    {
        buffer_.reserve(static_cast<std::size_t>(bufferBytes));
    }

    // Where the next record will start in the file.
    qint64 position() const { return position_; }

    void put(std::string_view key, qint64 row)
    {
        const auto length = static_cast<quint32>(key.size());
        buffer_.append(reinterpret_cast<const char*>(&length), sizeof length);
        buffer_.append(key);
        buffer_.append(reinterpret_cast<const char*>(&row), RowBytes);
        position_ += static_cast<qint64>(sizeof length + key.size() + RowBytes);
        if (static_cast<qint64>(buffer_.size()) >= bufferBytes_)
            flush();
    }

    void flush()
    {
        if (!buffer_.empty())
            file_.append(buffer_.data(), static_cast<qint64>(buffer_.size()));
        buffer_.clear();
    }

private:
    SpillFile& file_;
    qint64 bufferBytes_;
    qint64 position_;
    std::string buffer_;
};

// Appends records to a spill file through a buffer of bufferRows.
template <typename Record>
class RecordWriter {
public:
    RecordWriter(SpillFile& file, qint64 bufferRows) : file_(file)
    {
        buffer_.reserve(static_cast<std::size_t>(bufferRows));
    }

    void put(const Record& record)
    {
        buffer_.push_back(record);
        ++rowsPut_;
        if (buffer_.size() == buffer_.capacity())
            flush();
    }

    void flush()
    {
        if (!buffer_.empty())
            file_.append(buffer_.data(), static_cast<qint64>(buffer_.size() * sizeof(Record)));
        buffer_.clear();
    }

    qint64 rowsPut() const { return rowsPut_; }

private:
    SpillFile& file_;
    std::vector<Record> buffer_;
    qint64 rowsPut_ = 0;
};
using RowNumberWriter = RecordWriter<qint64>;

// Moves heap[0] down to its place after its key changed. comesAfter orders
// the heap as for std::make_heap, so the run whose row goes first is on top.
template <typename ComesAfter>
void siftDown(std::vector<int>& heap, const ComesAfter& comesAfter)
{
    const std::size_t n = heap.size();
    const int moved = heap[0];
    std::size_t i = 0;
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && comesAfter(heap[child], heap[child + 1]))
            ++child;
        if (!comesAfter(moved, heap[child]))
            break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moved;
}

// The k-way merge of count runs' heads: putTop writes out head i, advance
// moves it to its run's next row and says false once the run is spent.
// comesAfter orders the heads as for std::make_heap.
template <typename ComesAfter, typename PutTop, typename Advance>
void mergeHeads(std::size_t count, const ComesAfter& comesAfter, const PutTop& putTop, const Advance& advance,
                StopCheck& stop)
{
    std::vector<int> heap(count);
    std::iota(heap.begin(), heap.end(), 0);
    std::make_heap(heap.begin(), heap.end(), comesAfter);
    while (!heap.empty()) {
        stop();
        const int top = heap.front();
        putTop(top);
        if (advance(top)) {
            siftDown(heap, comesAfter);
        } else {
            std::pop_heap(heap.begin(), heap.end(), comesAfter);
            heap.pop_back();
        }
    }
}

// Returns memory freed by a sort's keys to the system, rather than keep the
// peak of the sort for the rest of the program's life.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// A key's record while its run is sorted in memory: where its bytes lie in
// the run's buffer, and eight of them, from past the bytes every key of the
// run shares, as a number, so that most comparisons need nothing else.
struct KeyedEntry {
    quint64 prefix = 0;
    qint64 row = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};
// What a row takes in a run besides its key's bytes: its entry, and room
// for the entry while the run's sorted parts are merged.
constexpr qint64 KeyedEntryBytes = 2 * sizeof(KeyedEntry);

class Sorter {
public:
    Sorter(const SortKeysOf& keysOf, bool descending, const SortLimits& limits)
        : keysOf_(keysOf), descending_(descending), folder_(limits.folder),
          budget_(std::max(limits.memoryBudget, qint64(1))), stop_(limits.stop),
          rowStop_(limits.stop, RowsBetweenStopChecks),
          comparisonStop_(limits.stop, ComparisonsBetweenStopChecks),
          threads_(static_cast<int>(sortThreads())) {}

    // The order in memory, or in file (rowCount row numbers from its start).
    struct Result {
        std::vector<qint64> rows;
        std::unique_ptr<SpillFile> file;
    };
    Result sort(qint64 rowCount);

private:
    // Whether the record of key a and row a goes before b's: rows with equal
    // keys keep their fetched order, also when descending.
    bool before(std::string_view a, qint64 rowA, std::string_view b, qint64 rowB) const
    {
        const int c = compareKeyBytes(a, b);
        if (c != 0)
            return descending_ ? c > 0 : c < 0;
        return rowA < rowB;
    }
    // Nulls, numbers and dates: none when a text key turns up.
    std::optional<Result> sortNumbers(qint64 rowCount);
    std::unique_ptr<SpillFile> mergeNumbers(std::unique_ptr<SpillFile> file, std::vector<Run> runs, qint64 rowCount);
    template <typename Put>
    void mergeNumberRuns(const SpillFile& file, const Run* runs, qint64 count, qint64 windowRecords, const Put& put);
    // Any keys: runs of keys and rows, then merged.
    Result sortKeyed(qint64 rowCount);
    void sortEntries(const std::string& keys, std::vector<KeyedEntry>& entries);
    std::unique_ptr<SpillFile> mergeKeyed(std::unique_ptr<SpillFile> file, std::vector<KeyedRun> runs);
    template <typename Put>
    void mergeKeyedRuns(const SpillFile& file, const KeyedRun* runs, qint64 count, qint64 windowBytes,
                        const Put& put);
    std::vector<qint64> load(const SpillFile& file, qint64 rowCount);
    // The key of row, rows taken in increasing order; made a block at a time.
    std::string_view keyAt(qint64 row, qint64 rowCount);
    void makeKeys(qint64 first, qint64 count);

    const SortKeysOf& keysOf_;
    bool descending_;
    QString folder_;
    qint64 budget_;
    std::stop_token stop_;
    StopCheck rowStop_;
    StopCheck comparisonStop_;
    int threads_;
    // The block of keys made last, from row blockFirst_ on, a part a thread
    // made, blockShare_ rows each. A text column's first block, made by the
    // number path before it gave up, serves the keyed path too.
    std::vector<SortKeys> parts_;
    qint64 blockFirst_ = 0;
    qint64 blockCount_ = 0;
    qint64 blockShare_ = 1;
};

Sorter::Result Sorter::sort(qint64 rowCount)
{
    if (std::optional<Result> numbers = sortNumbers(rowCount))
        return std::move(*numbers);
    return sortKeyed(rowCount);
}

Sorter::Result Sorter::sortKeyed(qint64 rowCount)
{
    // Address space only: pages are touched as keys arrive.
    std::string keys;
    keys.reserve(static_cast<std::size_t>(std::min(budget_, rowCount * 64 + 1)));
    std::vector<KeyedEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::min(rowCount, budget_ / KeyedEntryBytes + 1)));
    std::unique_ptr<SpillFile> file;
    std::vector<KeyedRun> runs;
    qint64 used = 0;
    const auto spill = [&] {
        if (!file)
            file = std::make_unique<SpillFile>(folder_);
        sortEntries(keys, entries);
        KeyedRunWriter out(*file, std::clamp(budget_ / 8, qint64(4096), MaxWindowRows * RowBytes));
        const qint64 offset = out.position();
        for (const KeyedEntry& entry : entries) {
            rowStop_();
            out.put(std::string_view(keys.data() + entry.offset, entry.length), entry.row);
        }
        out.flush();
        runs.push_back({offset, out.position() - offset});
        keys.clear();
        entries.clear();
    };
    for (qint64 row = 0; row < rowCount; ++row) {
        rowStop_();
        const std::string_view key = keyAt(row, rowCount);
        const qint64 bytes = static_cast<qint64>(key.size()) + KeyedEntryBytes;
        if (!entries.empty() && used + bytes > budget_) {
            spill();
            used = 0;
        }
        entries.push_back({0, row, keys.size(), key.size()});
        keys.append(key);
        used += bytes;
    }
    parts_ = {};
    if (!file) {
        sortEntries(keys, entries);
        std::vector<qint64> rows(entries.size());
        std::transform(entries.begin(), entries.end(), rows.begin(), [](const KeyedEntry& e) { return e.row; });
        return {std::move(rows), nullptr};
    }
    spill();
    keys = {};
    entries = {};
    releaseFreedMemory();

    file = mergeKeyed(std::move(file), std::move(runs));
    // An order that fits the budget is read back: no file to keep, no window to map.
    if (rowCount <= budget_ / RowBytes)
        return {load(*file, rowCount), nullptr};
    return {{}, std::move(file)};
}

// Sorts a run's entries: a part on each core, the parts then merged.
void Sorter::sortEntries(const std::string& keys, std::vector<KeyedEntry>& entries)
{
    if (entries.empty())
        return;
    const auto keyOf = [&](const KeyedEntry& e) { return std::string_view(keys.data() + e.offset, e.length); };
    // The bytes every key shares tell nothing: the prefix starts past them.
    std::size_t shared = entries.front().length;
    const std::string_view first = keyOf(entries.front());
    for (const KeyedEntry& entry : entries) {
        const std::string_view key = keyOf(entry);
        std::size_t n = 0;
        const std::size_t most = std::min(shared, key.size());
        while (n < most && key[n] == first[n])
            ++n;
        shared = n;
    }
    for (KeyedEntry& entry : entries) {
        quint64 prefix = 0;
        for (std::size_t i = shared; i < shared + 8; ++i)
            prefix = prefix << 8 | (i < entry.length ? static_cast<unsigned char>(keys[entry.offset + i]) : 0u);
        entry.prefix = descending_ ? ~prefix : prefix;
    }
    // A zero byte past a key's end orders as its end does, so equal prefixes
    // leave the order to the rest of the bytes, and unequal ones decide it.
    const auto entryBefore = [&](const KeyedEntry& a, const KeyedEntry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const std::string_view ka = keyOf(a).substr(shared);
        const std::string_view kb = keyOf(b).substr(shared);
        return before(ka, a.row, kb, b.row);
    };
    const auto count = static_cast<qint64>(entries.size());
    const qint64 threads = std::clamp<qint64>(count / FewestRowsAThread, 1, threads_);
    const qint64 share = (count + threads - 1) / threads;
    onThreads(threads, [&](qint64 t) {
        StopCheck stop(stop_, ComparisonsBetweenStopChecks);
        const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, t * share));
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, (t + 1) * share));
        std::sort(begin, end, [&](const KeyedEntry& a, const KeyedEntry& b) {
            stop();
            return entryBefore(a, b);
        });
    });
    for (qint64 t = 1; t < threads; ++t) {
        rowStop_();
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, t * share));
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, (t + 1) * share));
        std::inplace_merge(entries.begin(), middle, end, entryBefore);
    }
}

std::unique_ptr<SpillFile> Sorter::mergeKeyed(std::unique_ptr<SpillFile> file, std::vector<KeyedRun> runs)
{
    // The output's buffer takes an eighth of the budget, at most a window;
    // the rest maps the runs' windows. The records carry their keys, so the
    // merge never goes back to the rows.
    constexpr qint64 FewestWindowBytes = 4096;
    const qint64 bufferBytes = std::clamp(budget_ / 8, FewestWindowBytes, MaxWindowRows * RowBytes);
    const qint64 forRuns = std::max(budget_ - bufferBytes, qint64(0));
    for (;;) {
        const auto runCount = static_cast<qint64>(runs.size());
        const qint64 windowBytes = std::clamp(forRuns / runCount, FewestWindowBytes, MaxWindowRows * RowBytes);
        const qint64 fanIn = std::max(qint64(2), forRuns / windowBytes);
        auto merged = std::make_unique<SpillFile>(folder_);
        if (runCount <= fanIn) {
            // The last pass writes the row numbers alone.
            RowNumberWriter out(*merged, bufferBytes / RowBytes);
            mergeKeyedRuns(*file, runs.data(), runCount, windowBytes,
                           [&](std::string_view, qint64 row) { out.put(row); });
            out.flush();
            return merged;
        }
        KeyedRunWriter out(*merged, bufferBytes);
        std::vector<KeyedRun> mergedRuns;
        for (qint64 i = 0; i < runCount; i += fanIn) {
            const qint64 offset = out.position();
            mergeKeyedRuns(*file, runs.data() + i, std::min(fanIn, runCount - i), windowBytes,
                           [&](std::string_view key, qint64 row) { out.put(key, row); });
            mergedRuns.push_back({offset, out.position() - offset});
        }
        out.flush();
        file = std::move(merged);
        runs = std::move(mergedRuns);
    }
}

template <typename Put>
void Sorter::mergeKeyedRuns(const SpillFile& file, const KeyedRun* runs, qint64 count, qint64 windowBytes,
                            const Put& put)
{
    struct Head {
        KeyedRunReader reader;
        std::string_view key;
        qint64 row = 0;
    };
    std::vector<Head> heads;
    heads.reserve(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        Head head{KeyedRunReader(file, runs[i], windowBytes), {}, 0};
        if (head.reader.atEnd())
            continue;
        heads.push_back(std::move(head));
        heads.back().reader.take(heads.back().key, heads.back().row);
    }
    // Rows are unique, so no two records tie: which run comes first never matters.
    const auto comesAfter = [&](int a, int b) {
        const Head& ha = heads[static_cast<std::size_t>(a)];
        const Head& hb = heads[static_cast<std::size_t>(b)];
        return before(hb.key, hb.row, ha.key, ha.row);
    };
    mergeHeads(heads.size(), comesAfter,
        [&](int i) { put(heads[static_cast<std::size_t>(i)].key, heads[static_cast<std::size_t>(i)].row); },
        [&](int i) {
            Head& head = heads[static_cast<std::size_t>(i)];
            if (head.reader.atEnd())
                return false;
            head.reader.take(head.key, head.row);
            return true;
        }, rowStop_);
}

std::string_view Sorter::keyAt(qint64 row, qint64 rowCount)
{
    if (blockCount_ == 0 || row < blockFirst_ || row >= blockFirst_ + blockCount_)
        makeKeys(row, std::min(KeyBlockRows, rowCount - row));
    const qint64 i = row - blockFirst_;
    return parts_[static_cast<std::size_t>(i / blockShare_)][i % blockShare_];
}

void Sorter::makeKeys(qint64 first, qint64 count)
{
    blockCount_ = 0;
    const qint64 threads = std::clamp<qint64>(count / FewestRowsAThread, 1, threads_);
    const qint64 share = (count + threads - 1) / threads;
    if (static_cast<qint64>(parts_.size()) < threads)
        parts_.resize(static_cast<std::size_t>(threads));
    onThreads(threads, [&](qint64 t) {
        SortKeys& part = parts_[static_cast<std::size_t>(t)];
        part.clear();
        const qint64 end = std::min(count, (t + 1) * share);
        for (qint64 i = t * share; i < end; i += RowsBetweenStopChecks) {
            if (stop_.stop_requested())
                throw Stopped();
            keysOf_(first + i, std::min(RowsBetweenStopChecks, end - i), part);
        }
    });
    blockFirst_ = first;
    blockCount_ = count;
    blockShare_ = share;
}

std::optional<Sorter::Result> Sorter::sortNumbers(qint64 rowCount)
{
    // In memory when the records and the order made from them fit together.
    const bool inMemory = rowCount <= budget_ / (NumberRecordBytes + RowBytes);
    // Past it, runs of records that fit it alone; two at least, so the order
    // made from them is never held beside them.
    const qint64 runRecords = inMemory ? std::max<qint64>(rowCount, 1)
        : std::max<qint64>(std::min(budget_ / NumberRecordBytes, (rowCount + 1) / 2), 1);
    std::vector<NumberRecord> records;
    records.reserve(static_cast<std::size_t>(std::min(rowCount, runRecords)));
    std::unique_ptr<SpillFile> file;
    std::vector<Run> runs;
    const auto sortRecords = [&] {
        std::sort(records.begin(), records.end(), [&](const NumberRecord& a, const NumberRecord& b) {
            comparisonStop_();
            return a < b;
        });
    };
    for (qint64 row = 0; row < rowCount; ++row) {
        rowStop_();
        const std::string_view key = keyAt(row, rowCount);
        if (key.front() != SortKeys::NumberKey) {
            // Text: the keys that collate. Past the first block, they are made again.
            if (blockFirst_ != 0)
                blockCount_ = 0;
            return std::nullopt;
        }
        const quint64 bits = numberKeyBits(key);
        records.push_back({descending_ ? ~bits : bits, row});
        if (static_cast<qint64>(records.size()) == runRecords && row + 1 < rowCount) {
            if (!file)
                file = std::make_unique<SpillFile>(folder_);
            sortRecords();
            runs.push_back({file->size() / NumberRecordBytes, runRecords});
            file->append(records.data(), runRecords * NumberRecordBytes);
            records.clear();
        }
    }
    sortRecords();
    if (!file) {
        std::vector<qint64> rows(records.size());
        std::transform(records.begin(), records.end(), rows.begin(), [](const NumberRecord& r) { return r.row; });
        return Result{std::move(rows), nullptr};
    }
    runs.push_back({file->size() / NumberRecordBytes, static_cast<qint64>(records.size())});
    file->append(records.data(), static_cast<qint64>(records.size()) * NumberRecordBytes);
    records = {};
    file = mergeNumbers(std::move(file), std::move(runs), rowCount);
    if (rowCount <= budget_ / RowBytes)
        return Result{load(*file, rowCount), nullptr};
    return Result{{}, std::move(file)};
}

std::unique_ptr<SpillFile> Sorter::mergeNumbers(std::unique_ptr<SpillFile> file, std::vector<Run> runs,
                                                qint64 rowCount)
{
    // The output's buffer takes an eighth of the budget, at most a window;
    // the rest maps the runs' windows. The records carry their keys, so the
    // merge never goes back to the rows.
    const qint64 bufferRows = std::clamp(budget_ / 8 / NumberRecordBytes, qint64(1), MaxWindowRows);
    const qint64 forRuns = std::max(budget_ - bufferRows * NumberRecordBytes, qint64(0));
    for (;;) {
        const auto runCount = static_cast<qint64>(runs.size());
        const qint64 windowRecords = std::clamp(forRuns / runCount / NumberRecordBytes, qint64(1), MaxWindowRows);
        const qint64 fanIn = std::max(qint64(2), forRuns / (windowRecords * NumberRecordBytes));
        auto merged = std::make_unique<SpillFile>(folder_);
        if (runCount <= fanIn) {
            // The last pass writes the row numbers alone.
            RowNumberWriter out(*merged, bufferRows);
            mergeNumberRuns(*file, runs.data(), runCount, windowRecords,
                            [&](const NumberRecord& record) { out.put(record.row); });
            out.flush();
            Q_ASSERT(out.rowsPut() == rowCount);
            return merged;
        }
        RecordWriter<NumberRecord> out(*merged, bufferRows);
        std::vector<Run> mergedRuns;
        for (qint64 i = 0; i < runCount; i += fanIn) {
            const qint64 first = out.rowsPut();
            mergeNumberRuns(*file, runs.data() + i, std::min(fanIn, runCount - i), windowRecords,
                            [&](const NumberRecord& record) { out.put(record); });
            mergedRuns.push_back({first, out.rowsPut() - first});
        }
        out.flush();
        file = std::move(merged);
        runs = std::move(mergedRuns);
    }
}

template <typename Put>
void Sorter::mergeNumberRuns(const SpillFile& file, const Run* runs, qint64 count, qint64 windowRecords,
                             const Put& put)
{
    struct Head {
        RecordReader<NumberRecord> reader;
        NumberRecord record;
    };
    std::vector<Head> heads;
    heads.reserve(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        RecordReader<NumberRecord> reader(file, runs[i], windowRecords);
        if (reader.atEnd())
            continue;
        const NumberRecord first = reader.take();
        heads.push_back(Head{std::move(reader), first});
    }
    // Rows are unique, so no two records tie: which run comes first never matters.
    const auto comesAfter = [&](int a, int b) {
        return heads[static_cast<std::size_t>(b)].record < heads[static_cast<std::size_t>(a)].record;
    };
    mergeHeads(heads.size(), comesAfter, [&](int i) { put(heads[static_cast<std::size_t>(i)].record); },
        [&](int i) {
            Head& head = heads[static_cast<std::size_t>(i)];
            if (head.reader.atEnd())
                return false;
            head.record = head.reader.take();
            return true;
        }, rowStop_);
}

std::vector<qint64> Sorter::load(const SpillFile& file, qint64 rowCount)
{
    std::vector<qint64> rows(static_cast<std::size_t>(rowCount));
    for (qint64 first = 0; first < rowCount; first += MaxWindowRows) {
        rowStop_();
        const qint64 n = std::min(MaxWindowRows, rowCount - first);
        std::memcpy(rows.data() + first, file.map(first * RowBytes, n * RowBytes).get(),
                    static_cast<std::size_t>(n * RowBytes));
    }
    return rows;
}

} // namespace

std::shared_ptr<const RowOrder> sortRows(qint64 rowCount, const SortKeysOf& keysOf, bool descending,
                                         const SortLimits& limits)
{
    try {
        Sorter::Result result = Sorter(keysOf, descending, limits).sort(rowCount);
        releaseFreedMemory();
        if (!result.file)
            return std::make_shared<const RowOrder>(std::move(result.rows));
        return std::shared_ptr<const RowOrder>(new RowOrder(std::move(result.file), rowCount, limits.memoryBudget));
    } catch (const Stopped&) {
        return nullptr;
    }
}

} // namespace fq
