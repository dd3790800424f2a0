#pragma once

#include "data/Field.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <vector>

namespace fq {

class RowStore;
class RowOrder;
class Cursor;
class CriterionMatcher;
struct CellView;

// How a recordset holds its rows. Past the memory budget, fetched rows go to
// a temporary file in the spill folder (empty: the system's temporary
// folder) and are read back from it; the file goes with the recordset.
struct RecordsetLimits {
    qint64 memoryBudget = qint64(256) << 20;
    QString spillFolder;
};
// The limits recordsets opened from now on take; at first from the
// environment (FORMQUILL_MEMORY_BUDGET, in MiB), else the defaults.
RecordsetLimits recordsetLimits();
// What is wrong with FORMQUILL_MEMORY_BUDGET when it is set but not a whole
// number of MiB in range (0, -1, abc, empty, too large); empty when it is
// fine or not set. The command line refuses to start on it.
QString memoryBudgetProblem();
void setRecordsetLimits(const RecordsetLimits& limits);

// A recordset with the ADO semantics the program relies on: fields by
// ordinal, a current record with BOF/EOF, bookmarks, Find, Sort and Clone.
//
// Rows arrive from the database in the background. What needs every row
// (RecordCount, Sort, Find, MoveLast, a clone walking past the rows fetched
// so far) waits for the fetch to end; the first rows are there at once.
//
// A Recordset is a cursor: copying one is cheap and gives a cursor of its own
// over the same rows (Clone). Every cursor is used from one thread.
class Recordset {
public:
    using Bookmark = qint64;
    // Called from the fetching thread with the rows fetched so far and
    // whether the fetch has ended. It must not wait on the recordset:
    // waiting for the end of the fetch includes this last call.
    using FetchListener = std::function<void(qint64 rowsFetched, bool finished)>;

    // A closed recordset: every operation but isOpen() raises.
    Recordset();
    // Rows held in memory, for generators' callers and tests.
    Recordset(std::vector<Field> fields, std::vector<std::vector<Value>> rows,
              QString source = {});
    // Takes over a database cursor. The first rows are fetched before this
    // returns; the rest, if any, on a thread of their own.
    Recordset(std::unique_ptr<Cursor> cursor, QString source, FetchListener listener = {});

    bool isOpen() const;
    void close();

    int fieldCount() const;
    const Field& field(int ordinal) const;
    const std::vector<Field>& fields() const;
    // The ordinal of the field called name, ignoring case; -1 if none.
    int fieldIndex(const QString& name) const;

    QString source() const;

    // The exact row count; waits for the fetch to end.
    qint64 recordCount() const;
    // Rows fetched so far, and whether that is all of them; never waits.
    qint64 rowsFetched() const;
    // The rows fetched and added, less those a save removed: the rows there
    // are now, whatever the order or filter presents; never waits.
    qint64 rowsKept() const;
    bool fetchFinished() const;
    // Waits for the fetch to end. Raises the fetch's error, if it failed.
    void waitForFetch() const;
    // The error that ended the fetch early, if any (rows before it stay).
    QString fetchError() const;
    // Waits until more than rows rows are there, the fetch has ended or stop
    // says so; the rows there then.
    qint64 waitForRows(qint64 rows, const std::stop_token& stop = {}) const;
    // Ends the fetch early; callable from any thread while this cursor lives.
    // The rows fetched so far stay, and are all there is: the fetch has
    // finished, and fetchStopped() says the count is partial.
    void stopFetch() const;
    bool fetchStopped() const;

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // 1-based position in the current order; -1 on BOF or EOF.
    qint64 absolutePosition() const;
    void setAbsolutePosition(qint64 position);
    Bookmark bookmark() const;
    void setBookmark(Bookmark bookmark);

    Value value(int ordinal) const;
    // The value at a row of the current order (0-based), without moving.
    Value valueAt(qint64 row, int ordinal) const;

    // Hands the cells of every record from the current one to the end, in
    // the current order, to visit, taking rows as the fetch delivers them;
    // leaves the recordset at EOF. For writers that stream many rows.
    void forEachRecord(const std::function<void(const std::vector<CellView>& cells)>& visit);

    // A second cursor over the same rows, on the same record as this one.
    Recordset clone() const;

    // From now on rows that forEachRecord has passed are let go, and the
    // fetch waits while it is far ahead: memory stays bounded for a reader
    // that reads every row once (an export). Rows let go cannot be read
    // again, through this cursor or a clone; waiting for the end of the
    // fetch lets go of the rows not yet read.
    void setForwardOnly();

    // Where the rows are now: bytes held in memory, bytes in the spill file.
    struct Storage {
        qint64 memoryBytes = 0;
        qint64 spilledBytes = 0;
        QString spillFolder;  // the spill file has no name there
    };
    Storage storage() const;

    // "name ASC" or "name DESC"; empty text restores the fetched order.
    // Stable; numbers compare as numbers, dates as dates, text by the
    // locale's collation. Waits for the fetch to end. Within the memory
    // budget: past it, the sort and its order use a spill file.
    // A stop, asked now and then, ends it early with the order as it was.
    void sort(const QString& criterion, const QLocale& locale = QLocale(), std::stop_token stop = {});
    QString sortCriterion() const;
    // The rows (in fetched order, 0-based) that sort(criterion) would put
    // first, count of them, found without sorting the others; empty when
    // stopped. Waits for the fetch to end.
    std::vector<qint64> firstSortedRows(const QString& criterion, qint64 count, const QLocale& locale = QLocale(),
                                        std::stop_token stop = {}) const;
    // The value at a row of the fetched order (0-based), whatever the sort.
    Value fetchedValueAt(qint64 row, int ordinal) const;
    // The bytes of a text cell of the fetched order as they are stored (SQLite
    // keeps text that is no UTF-8); a null QByteArray for any other cell.
    QByteArray fetchedTextBytesAt(qint64 row, int ordinal) const;
    // The stored row at a position (0-based) of the current order: the row's
    // number in the fetched order, which no sort or filter changes (its
    // bookmark). Raises outside the rows presented.
    qint64 storedRowAt(qint64 position) const;
    // The rows a save read again, put in place without fetching: each
    // replaced row keeps its place, each added one goes to the end of the
    // order (and of the fetched order, as stored row count(), count()+1, ...),
    // each removed one leaves the order; the sort criterion and the filter
    // stay. Every cursor over the same rows reads the new values; this one
    // presents the new order, and stays on its record when it is still
    // there. Call with the fetch ended.
    void putRows(const std::vector<std::pair<qint64, std::vector<Value>>>& replaced,
                 const std::vector<std::vector<Value>>& added, const std::vector<qint64>& removed);
    // Takes the order and filter of another cursor over the same rows,
    // sorted or filtered elsewhere (on another thread); the first record
    // becomes current.
    void takeOrderOf(const Recordset& sorted);

    // ADO's Filter for "field = value": from now on the recordset presents
    // only the rows whose field at ordinal holds value (for a null, the rows
    // where it is null), in the current order, which a later sort keeps
    // filtered; RecordCount counts them; the first becomes current. Numbers
    // compare as numbers, an integer with a real of the same value; text and
    // blobs byte for byte. Waits for the fetch to end, then makes one pass
    // over the packed rows, shared out over the cores, without a Value a
    // row; past the memory budget the filtered order goes to a spill file.
    // A stop, asked between blocks of rows, ends it early with the rows and
    // the filter as they were.
    void filter(int ordinal, const Value& value, std::stop_token stop = {});
    // Every row again, in the current order; the first record becomes current.
    void clearFilter();
    bool filtered() const { return filter_ != nullptr; }
    // The field the filter tests, and the value it keeps; -1 with no filter.
    int filterField() const;
    Value filterValue() const;

    // ADO Find: skips skipRecords from the current record, then searches
    // forward for the first row matching criterion; EOF when none does.
    // Text compares in the locale's collation; numbers and dates may be
    // written in its formats as well as in the ISO ones. Takes rows as they
    // arrive; a stop, asked while it waits for them and between rows, ends
    // the search early, at EOF.
    void find(const QString& criterion, qint64 skipRecords = 0, const QLocale& locale = QLocale(),
              std::stop_token stop = {});

private:
    struct SortColumn {
        int ordinal = -1;
        bool descending = false;
    };
    // "name ASC", "[name] DESC": raises when there is no such field.
    SortColumn sortColumn(const QString& criterion) const;
    // False when stop says so first; raises the fetch's error.
    bool waitForAllRows(const std::stop_token& stop) const;
    void requireOpen() const;
    void requireCurrent() const;
    qint64 orderedRow(qint64 position) const;
    qint64 availableRows() const;
    // Find over a sorted order: the first position from start whose row
    // matches; the order's size when none does or stop says so.
    qint64 findInOrder(const CriterionMatcher& matcher, int ordinal, qint64 start,
                       const std::stop_token& stop) const;

    struct Filter;
    // The rows presented, known to be there: with a filter the filtered
    // order's, else those fetched by the time row is there.
    qint64 rowsUpTo(qint64 row) const;
    // The order presented: sorted, filtered from sorted_ when filter_ is
    // set, null for the fetched order.
    void presentFiltered(const std::stop_token& stop);

    // The rows of order (null: the fetched order of size rows) without those
    // gone, then addedCount rows from firstAdded on.
    std::shared_ptr<const RowOrder> rearranged(const RowOrder* order, qint64 size, const std::set<qint64>& gone,
                                               qint64 firstAdded, qint64 addedCount) const;

    std::shared_ptr<RowStore> store_;
    std::shared_ptr<const RowOrder> order_;  // the order presented; null: fetched order
    std::shared_ptr<const RowOrder> sorted_; // the sorted order, whatever the filter; null: fetched order
    std::shared_ptr<const Filter> filter_;   // null: every row
    QString sortCriterion_;
    qint64 position_ = 0;  // 0-based; -1 is BOF, count is EOF
};

} // namespace fq
