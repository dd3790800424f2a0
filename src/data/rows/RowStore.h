#pragma once

#include "data/Field.h"
#include "data/rows/Cursor.h"
#include "data/rows/Recordset.h"
#include "data/rows/RowFormat.h"

#include "common/SpillFile.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace fq {

// The rows of one result, shared by a recordset and its clones. Filled by
// a fetching thread; a published chunk is never changed again.
//
// Rows are held in memory up to the budget; later chunks go to a spill file
// and are read back through its mapping. Of the spilled chunks only the
// ones read lately keep their pages in the process: the others are given
// back to the system, which reads them from the file again when asked.
class RowStore {
public:
    RowStore(std::vector<Field> fields, QString source);
    ~RowStore();

    // Filling: from a cursor, the first chunk at once and the rest on a
    // thread of the store's own (none when the first chunk was all); or
    // from rows given at once.
    void startFetch(std::unique_ptr<Cursor> cursor, Recordset::FetchListener listener);
    void addRows(const std::vector<std::vector<Value>>& rows);

    // Rows a save read again, once the fetch has ended: a replaced row reads
    // its new cells from now on (views of its old ones stay good); added
    // rows go after the last, in memory. appendRows gives the first's row.
    void replaceRow(qint64 row, const std::vector<Value>& values);
    qint64 appendRows(const std::vector<std::vector<Value>>& rows);
    // Rows a save deleted: still stored, never presented again by an order
    // made from now on.
    void removeRows(const std::vector<qint64>& rows);
    std::set<qint64> removedRows() const;
    qint64 removedCount() const;
    bool hasRemoved() const { return hasRemoved_; }

    void setForwardOnly();
    // A forward-only store lets go of the chunks before row.
    void release(qint64 row);

    qint64 count() const;
    bool isFinished() const;
    Recordset::Storage storage() const;
    // The most the rows take in this process: those held, and the pages of
    // spilled ones being read.
    qint64 memoryInUse() const;
    // The share of a budget the rows leave to a sort or a filtered order
    // made on them, so that the rows and an order stay within it together.
    static qint64 orderShare(qint64 budget) { return budget / 4; }
    QString fetchError() const;
    // Ends the fetch early, from any thread: the rows there so far stay, and
    // the fetch ends as finished, stopped. Nothing once it has ended.
    void stopFetch();
    bool fetchStopped() const;

    // Waits until more than row rows are there or the fetch has ended.
    qint64 waitForRow(qint64 row) const;
    // The same, but gives up (with the rows there so far) once stop says so.
    qint64 waitForRow(qint64 row, const std::stop_token& stop) const;
    void waitForEnd() const;

    // Reading: a row's cells, a range of rows, one cell.
    void cells(qint64 row, std::vector<CellView>& out) const;
    // Visits rows from to to in fetched order, locking once per chunk.
    void visitRange(qint64 from, qint64 to, std::vector<CellView>& cells,
                    const std::function<void(const std::vector<CellView>&)>& visit);
    Value cell(qint64 row, int ordinal) const;
    // One column's cells of count rows from first on, into cells, finding
    // each chunk once: for a pass over many rows from several threads, which
    // would otherwise meet on the store's lock at every cell. The views stay
    // good while the store lives, a published chunk being never changed.
    void columnCells(qint64 first, qint64 count, int ordinal, CellView* cells) const;

    const std::vector<Field> fields;
    const QString source;

private:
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

    ChunkPtr chunkOf(qint64 row) const;

    // The replaced rows among rows from to to, in order; none without any.
    using Patches = std::vector<std::pair<qint64, const std::string*>>;
    void patchesIn(qint64 from, qint64 to, Patches& out) const;
    const std::string* patchOf(qint64 row) const;

    // Keeps the pages of the spilled chunks read lately; the pages of the
    // one read longest ago go back to the system past the limit.
    void touch(const Chunk& chunk) const;

    // Fetches chunks, at most chunkLimit of them (all when negative), going
    // on from where the last call ended; true while the cursor may have more.
    bool fetchChunks(Cursor& cursor, Recordset::FetchListener& listener, int chunkLimit);

    // A forward-only fetch waits while its reader is far behind.
    void waitForRoom(qint64 total);
    std::string takeSpare();
    void publish(std::shared_ptr<Chunk> chunk, qint64& total);

    // Writes the chunk's rows and offsets into the spill file, points the
    // chunk at them, and keeps its buffer for the next chunk.
    void spillChunk(Chunk& chunk);
    void notifyFinished(Recordset::FetchListener& listener);

    struct Segment {
        qint64 start = 0;
        qint64 length = 0;
        std::shared_ptr<const char> map;
    };

    // The replaced rows, by row; every replacement ever made is kept, so a
    // view of one stays good while the store lives. Under mutex_.
    std::map<qint64, const std::string*> patched_;
    std::vector<std::unique_ptr<const std::string>> patches_;
    std::atomic<bool> hasPatches_{false};
    std::set<qint64> removed_;
    std::atomic<bool> hasRemoved_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ChunkPtr> chunks_;
    std::size_t releasedChunks_ = 0;
    qint64 published_ = 0;
    bool finished_ = false;
    bool listenerDone_ = false;
    QString error_;
    std::atomic<bool> cancelled_{false};
    bool stopped_ = false;
    bool forwardOnly_ = false;
    mutable bool draining_ = false;
    qint64 consumed_ = 0;
    qint64 resident_ = 0;
    const RecordsetLimits limits_;
    std::thread fetcher_;

    // Where the fetch has got to, between the first chunk and the rest.
    struct FetchState {
        qint64 chunkRows = 0;
        qint64 total = 0;
        qint64 largestRow = 0;
        qint64 averageRow = 0;
    } fetchState_;

    // The fetching thread's alone, but for the file's size and path.
    std::unique_ptr<SpillFile> spill_;
    std::vector<Segment> segments_;
    qint64 segmentUsed_ = 0;
    std::string spare_;

    // The cursor the fetching thread reads, while it does: stopFetch
    // cancels its statement so the engine stops too.
    std::mutex cursorMutex_;
    Cursor* fetchingCursor_ = nullptr;
    mutable std::mutex touchMutex_;
    mutable std::list<const Chunk*> touched_;
    mutable std::unordered_map<const Chunk*, std::list<const Chunk*>::iterator> touchedAt_;
    mutable qint64 touchedBytes_ = 0;
    qint64 touchedLimit_ = 0;
};

} // namespace fq
