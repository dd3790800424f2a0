#include "data/Recordset.h"

#include "common/Error.h"
#include "data/Criteria.h"
#include "data/Cursor.h"

#include <QCollator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

namespace fq {

namespace {

const char* const NoCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted. "
    "Requested operation requires a current record.";
const char* const ObjectClosed = "Operation is not allowed when the object is closed.";

// Rows are published a chunk at a time; the first chunks are small so the
// first rows show at once, later ones larger to keep the overhead low.
constexpr qint64 FirstChunkRows = 200;
constexpr qint64 MaxChunkRows = 16384;

struct Chunk {
    qint64 firstRow = 0;
    std::string bytes;
    std::vector<quint32> offsets;  // start of each row in bytes
};

} // namespace

// The rows of one result, shared by a recordset and its clones. Filled by
// a fetching thread; a published chunk is never changed again.
class RowStore {
public:
    RowStore(std::vector<Field> fields, QString source)
        : fields(std::move(fields)), source(std::move(source))
    {
    }

    ~RowStore()
    {
        cancelled = true;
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
            chunk->offsets.push_back(static_cast<quint32>(chunk->bytes.size()));
            RowWriter writer(chunk->bytes);
            for (const Value& v : row)
                writer.value(v);
        }
        chunks.push_back(chunk);
        published = static_cast<qint64>(rows.size());
        finished = true;
        listenerDone = true;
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
        const auto [begin, end] = rowBytes(row);
        viewCells(begin, end, out);
    }

    // Visits rows from to to in fetched order, locking once per chunk.
    void visitRange(qint64 from, qint64 to, std::vector<CellView>& cells,
                    const std::function<void(const std::vector<CellView>&)>& visit) const
    {
        while (from < to) {
            std::shared_ptr<const Chunk> chunk;
            {
                std::lock_guard lock(mutex);
                auto it = std::upper_bound(chunks.begin(), chunks.end(), from,
                    [](qint64 r, const std::shared_ptr<const Chunk>& c) { return r < c->firstRow; });
                chunk = *(it - 1);
            }
            const char* base = chunk->bytes.data();
            const auto rows = static_cast<qint64>(chunk->offsets.size());
            const qint64 last = std::min(to, chunk->firstRow + rows);
            for (; from < last; ++from) {
                const auto index = static_cast<std::size_t>(from - chunk->firstRow);
                const char* end = index + 1 < chunk->offsets.size() ? base + chunk->offsets[index + 1]
                                                                     : base + chunk->bytes.size();
                viewCells(base + chunk->offsets[index], end, cells);
                visit(cells);
            }
        }
    }

    Value cell(qint64 row, int ordinal) const
    {
        const auto [begin, end] = rowBytes(row);
        return readCell(begin, end, ordinal);
    }

    std::pair<const char*, const char*> rowBytes(qint64 row) const
    {
        std::shared_ptr<const Chunk> chunk;
        {
            std::lock_guard lock(mutex);
            auto it = std::upper_bound(chunks.begin(), chunks.end(), row,
                [](qint64 r, const std::shared_ptr<const Chunk>& c) { return r < c->firstRow; });
            chunk = *(it - 1);
        }
        const auto index = static_cast<std::size_t>(row - chunk->firstRow);
        const char* base = chunk->bytes.data();
        const char* begin = base + chunk->offsets[index];
        const char* end = index + 1 < chunk->offsets.size() ? base + chunk->offsets[index + 1]
                                                             : base + chunk->bytes.size();
        return {begin, end};
    }

    const std::vector<Field> fields;
    const QString source;

private:
    void fetchAll(Cursor& cursor, Recordset::FetchListener& listener)
    {
        qint64 chunkRows = FirstChunkRows;
        qint64 total = 0;
        std::shared_ptr<Chunk> chunk;
        try {
            while (!cancelled) {
                chunk = std::make_shared<Chunk>();
                chunk->firstRow = total;
                bool more = true;
                while (static_cast<qint64>(chunk->offsets.size()) < chunkRows && !cancelled) {
                    const auto start = chunk->bytes.size();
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
                    chunk->offsets.push_back(static_cast<quint32>(start));
                }
                publish(std::move(chunk), total);
                if (listener && more)
                    listener(total, false);
                if (!more)
                    break;
                chunkRows = std::min(chunkRows * 4, MaxChunkRows);
            }
        } catch (const std::exception& e) {
            // The rows read before the failure stay readable.
            publish(std::move(chunk), total);
            std::lock_guard lock(mutex);
            error = QString::fromUtf8(e.what());
        }
    }

    void publish(std::shared_ptr<Chunk> chunk, qint64& total)
    {
        if (!chunk || chunk->offsets.empty())
            return;
        chunk->bytes.shrink_to_fit();
        chunk->offsets.shrink_to_fit();
        total += static_cast<qint64>(chunk->offsets.size());
        {
            std::lock_guard lock(mutex);
            chunks.push_back(std::move(chunk));
            published = total;
        }
        changed.notify_all();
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

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<const Chunk>> chunks;
    qint64 published = 0;
    bool finished = false;
    bool listenerDone = false;
    QString error;
    std::atomic<bool> cancelled{false};
    std::thread fetcher;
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
    return order_ ? (*order_)[static_cast<std::size_t>(position)] : position;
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
    const auto it = std::find(order_->begin(), order_->end(), bookmark);
    if (it == order_->end())
        throw Error("The bookmark is not valid.");
    position_ = it - order_->begin();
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

void Recordset::currentCells(std::vector<CellView>& cells) const
{
    requireCurrent();
    store_->cells(orderedRow(position_), cells);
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
            for (; row < available; ++row) {
                store_->cells(orderedRow(row), cells);
                visit(cells);
            }
        }
        position_ = row;
    }
    position_ = row;
}

Recordset Recordset::clone() const
{
    requireOpen();
    return *this;
}

void Recordset::sort(const QString& criterion, const QLocale& locale)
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
    waitForFetch();

    const qint64 n = store_->count();
    const int type = store_->fields[static_cast<std::size_t>(ordinal)].type;
    const LocaleRules rules(locale);
    std::vector<SortKey> keys;
    keys.reserve(static_cast<std::size_t>(n));
    for (qint64 row = 0; row < n; ++row)
        keys.push_back(sortKey(store_->cell(row, ordinal), type, rules));
    auto order = std::make_shared<std::vector<qint64>>(static_cast<std::size_t>(n));
    std::iota(order->begin(), order->end(), 0);
    std::stable_sort(order->begin(), order->end(), [&](qint64 a, qint64 b) {
        const int c = compareSortKeys(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        return descending ? c > 0 : c < 0;
    });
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
