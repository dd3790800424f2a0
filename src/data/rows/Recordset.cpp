/*
 * Implements a database cursor over rows held in a shared store, which copies of the cursor read
 * in common while each has its own position, order and filter. A position passes through
 * orderedRow to a stored row number, from which the store gives the cell; with no order in force
 * the two numbers are equal. Sorting builds sorted_, filtering marks stored rows in a bitmap, and
 * presentFiltered walks the one against the other to make order_, the order that reads go through.
 * Orders and filters are shared as pointers to const, so a change builds a new object and swaps
 * the pointer. Sorting by a field, filtering and putRows need the complete fetch, while reading a
 * row waits just until that row is there.
 */
#include "data/rows/Recordset.h"

#include "common/Error.h"
#include "data/TypeCodes.h"
#include "data/compare/Criteria.h"
#include "data/compare/SortKey.h"
#include "data/rows/Cursor.h"
#include "data/rows/RowFormat.h"
#include "data/rows/RowOrder.h"
#include "data/rows/RowStore.h"
#include "data/rows/SortWork.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>

namespace fq {

namespace {

// The key plainSortKey gives a stored cell, without making a Value of it
// where the cell alone decides: numbers, text outside number and date
// columns, and dates in the form SQLite writes. A sort makes one for every
// row.
PlainSortKey plainSortKey(const CellView& cell, int type, const LocaleRules& rules)
{
    // A null keeps the default key. Below, rank 1 carries a number, which for a date is its
    // milliseconds, and rank 2 carries text.
    PlainSortKey key;
    if (cell.tag == RowWriter::Null)
        return key;
    // No number's text is a date in any form a date column reads.
    if (cell.tag == RowWriter::Integer || cell.tag == RowWriter::Real) {
        key.rank = 1;
        // Integers and reals go on one scale, so 2, 2.5 and 3 in one column sort by value whatever
        // their stored tags.
        key.number = cell.tag == RowWriter::Integer ? static_cast<double>(cell.integer) : cell.real;
        return key;
    }
    // Date text that isoDateMsecs cannot read does not become a text key: it skips the else branch
    // and reaches the general conversion at the end.
    if (cell.tag == RowWriter::Text && isDateType(type)) {
        if (const auto msecs = rules.isoDateMsecs(cell.bytes)) {
            key.rank = 1;
            key.number = static_cast<double>(*msecs);
            return key;
        }
    } else if (cell.tag == RowWriter::Text && !isNumericType(type)) {
        key.rank = 2;
        key.text = QString::fromUtf8(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
        return key;
    }
    // Reached by date text in another form, text in a numeric column and cells with any other tag;
    // these pay for a Value so that the general function can use the column type.
    return fq::plainSortKey(cellValue(cell), type);
}

// Whether a stored cell holds the value a filter keeps: a null only a null,
// numbers as numbers (an integer and a real of the same value are equal),
// text and blobs byte for byte.
bool sameCell(const CellView& cell, const CellView& wanted)
{
    const auto number = [](const CellView& c) { return c.tag == RowWriter::Integer || c.tag == RowWriter::Real; };
    if (number(cell) && number(wanted)) {
        // Two integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal as doubles.
        if (cell.tag == RowWriter::Integer && wanted.tag == RowWriter::Integer)
            return cell.integer == wanted.integer;
        const auto real = [](const CellView& c) {
            return c.tag == RowWriter::Integer ? static_cast<double>(c.integer) : c.real;
        };
        return real(cell) == real(wanted);
    }
    // The tags must agree here, so the number 5 does not match the text "5".
    return cell.tag == wanted.tag && cell.bytes == wanted.bytes;
}

// A filter's pass reads this many consecutive rows at a time, a whole number
// of mark words, so that no two threads set bits in the same word.
constexpr qint64 FilterBlockRows = 16384;
static_assert(FilterBlockRows % 64 == 0);

const char* const NoCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted. "
    "Requested operation requires a current record.";
const char* const ObjectClosed = "Operation is not allowed when the object is closed.";

// The most the budget may be, in MiB (16 TiB): far past any machine's memory,
// and far from overflowing once counted in bytes.
constexpr qint64 MaxBudgetMib = qint64(1) << 24;

// The budget the environment asks for, in MiB; 0 when it asks for none or
// for one that is not a whole number from 1 to MaxBudgetMib.
qint64 envBudgetMib()
{
    if (!qEnvironmentVariableIsSet("FORMQUILL_MEMORY_BUDGET"))
        return 0;
    const QString text = qEnvironmentVariable("FORMQUILL_MEMORY_BUDGET");
    bool ok = false;
    const qint64 mib = text.toLongLong(&ok);
    // toLongLong also takes a sign and surrounding blanks, so "+512" and " 512 " would pass with
    // ok alone; the digit test turns them down.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    return ok && digitsOnly && mib > 0 && mib <= MaxBudgetMib ? mib : 0;
}

// What a sort or a filtered order may use: the budget less what the rows
// take, which leaves it at least the share the rows keep free.
qint64 orderBudget(const RowStore& store, qint64 budget)
{
    // Once the rows fill the budget the difference nears zero or goes negative; orderShare(budget)
    // is the floor that still lets an order be built.
    return std::max(budget - store.memoryInUse(), RowStore::orderShare(budget));
}

// Turns MiB into bytes: 512 becomes 512 << 20 = 536870912. With no usable setting the default of
// RecordsetLimits applies.
qint64 envBudget()
{
    const qint64 mib = envBudgetMib();
    return mib > 0 ? mib << 20 : RecordsetLimits{}.memoryBudget;
}

// Guards limitsInForce(), which hands out a reference: callers hold this mutex for as long as they
// use it.
std::mutex limitsMutex;
RecordsetLimits& limitsInForce()
{
    // The environment is read once, on the first call; a later change to the variable does not
    // reach the limits.
    static RecordsetLimits limits{envBudget(), {}};
    return limits;
}

} // namespace

// Reads the environment afresh and leaves the limits alone. envBudget() falls back to the default
// without a word for the same bad value, so a caller has to ask here to learn of it. A variable
// set to nothing counts as set.
QString memoryBudgetProblem()
{
    if (!qEnvironmentVariableIsSet("FORMQUILL_MEMORY_BUDGET") || envBudgetMib() > 0)
        return {};
    return "FORMQUILL_MEMORY_BUDGET must be a whole number of MiB from 1 to " + QString::number(MaxBudgetMib)
         + ", not \"" + qEnvironmentVariable("FORMQUILL_MEMORY_BUDGET") + "\".";
}

// Gives a copy, made while the lock is held, so the caller can go on using it while another thread
// sets new limits.
RecordsetLimits recordsetLimits()
{
    std::lock_guard lock(limitsMutex);
    return limitsInForce();
}

// Sorting, filtering and rearranging ask for the limits each time they build an order, so a change
// also reaches orders built later by recordsets that are already open.
void setRecordsetLimits(const RecordsetLimits& limits)
{
    std::lock_guard lock(limitsMutex);
    limitsInForce() = limits;
}

// A filter's result, kept by stored row number rather than by position, so a later sort can reuse
// the marks as they are. Cursors share it as const; putRows changes a copy.
struct Recordset::Filter {
    int ordinal = -1;
    Value value;
    // A bit a row of the fetched order, set where the row is kept.
    std::vector<quint64> marks;
    // The number of bits set in marks. presentFiltered sizes its order writer from it, so the two
    // have to change together.
    qint64 matches = 0;

    bool marked(qint64 row) const
    {
        // Row 130 is bit 2 of word 2. A row past the end of the marks counts as not kept.
        const auto word = static_cast<std::size_t>(row / 64);
        return word < marks.size() && ((marks[word] >> (row % 64)) & 1);
    }
};

namespace {

// Visits the rows of an order (null: the fetched order of size rows) in turn,
// reading a spilled order a window at a time.
void forEachOrdered(const RowOrder* order, qint64 size, const std::function<void(qint64)>& visit)
{
    if (!order) {
        for (qint64 row = 0; row < size; ++row)
            visit(row);
        return;
    }
    constexpr qint64 Block = 65536;
    // At least one element, so data() has somewhere to point even for an empty order. An order of
    // 150000 rows is read as 65536, 65536 and 18928.
    std::vector<qint64> rows(static_cast<std::size_t>(std::min(Block, std::max<qint64>(size, 1))));
    for (qint64 first = 0; first < size; first += Block) {
        const qint64 count = std::min(Block, size - first);
        order->rowsAt(first, count, rows.data());
        for (qint64 i = 0; i < count; ++i)
            visit(rows[static_cast<std::size_t>(i)]);
    }
}

} // namespace

// Leaves store_ null, which is what closed means to isOpen and requireOpen.
Recordset::Recordset() = default;

Recordset::Recordset(std::vector<Field> fields, std::vector<std::vector<Value>> rows, QString source)
    : store_(std::make_shared<RowStore>(std::move(fields), std::move(source)))
{
    store_->addRows(rows);
}

// The fields are read from the cursor before the body moves it into startFetch, which leaves
// nothing here to ask.
Recordset::Recordset(std::unique_ptr<Cursor> cursor, QString source, FetchListener listener)
    : store_(std::make_shared<RowStore>(cursor->fields(), std::move(source)))
{
    store_->startFetch(std::move(cursor), std::move(listener));
}

bool Recordset::isOpen() const { return store_ != nullptr; }

// Gives up this cursor's share alone: copies hold the store, order and filter through their own
// pointers and go on reading.
void Recordset::close()
{
    store_.reset();
    order_.reset();
    sorted_.reset();
    filter_.reset();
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

// Also serves as the range check for ordinals: value, valueAt, filter and the fetched-row readers
// call it and ignore the result, just to raise on a bad one.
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

// Searches from the left, so of two fields whose names differ only in case the first is found.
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

// With an order in force its size is the answer, so under a filter this counts the rows kept and
// not the rows stored.
qint64 Recordset::recordCount() const
{
    waitForFetch();
    return order_ ? order_->size() : store_->count();
}

qint64 Recordset::rowsFetched() const
{
    requireOpen();
    return store_->count();
}

qint64 Recordset::rowsKept() const
{
    requireOpen();
    return store_->count() - store_->removedCount();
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

qint64 Recordset::waitForRows(qint64 rows, const std::stop_token& stop) const
{
    requireOpen();
    return store_->waitForRow(rows, stop);
}

void Recordset::stopFetch() const
{
    requireOpen();
    store_->stopFetch();
}

bool Recordset::fetchStopped() const
{
    requireOpen();
    return store_->fetchStopped();
}

// Callers compare the result with the row they asked for: a result greater than row means the row
// is there, and one not greater means there is no such row to present. Asking for row 10 succeeds
// with 11 rows or more.
qint64 Recordset::rowsUpTo(qint64 row) const
{
    // A filter or a sort waited for every row.
    return order_ ? order_->size() : store_->waitForRow(row);
}

// Rows known to exist at position_ or beyond; waits only as far as needed.
qint64 Recordset::availableRows() const { return rowsUpTo(position_); }

// An empty recordset is at BOF and EOF at once with position_ at 0, so the first row has to
// arrive, or the fetch end, before this can answer.
bool Recordset::bof() const
{
    requireOpen();
    return position_ < 0 || rowsUpTo(0) == 0;
}

// May wait, since whether a position lies past the end is unknown until its row arrives or the
// fetch ends.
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
    // With 5 rows this is position 4. With none the -1 is raised to 0, which bof() and eof() both
    // report as true.
    position_ = std::max<qint64>(rowsUpTo(0) - 1, 0);
}

// From BOF this goes from -1 to 0, the first record; from the last record it goes to EOF, and a
// further call raises.
void Recordset::moveNext()
{
    requireOpen();
    if (eof())
        throw Error(NoCurrentRecord);
    ++position_;
}

// From EOF this returns to the last record: with 5 rows, 5 becomes 4. From the first record it
// goes to -1, BOF, where the next call raises.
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
    // Position 3 is row 2 counted from 0, so this waits until 3 rows are there or the fetch ends
    // short of that.
    if (position < 1 || rowsUpTo(position - 1) < position)
        throw Error("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    position_ = position - 1;
}

// Does no range check: callers first make sure that the position is among the rows presented.
qint64 Recordset::orderedRow(qint64 position) const
{
    return order_ ? order_->rowAt(position) : position;
}

// The bookmark is the stored row number, so it outlives sorts and filters and means the same
// record to other cursors over this store.
Recordset::Bookmark Recordset::bookmark() const
{
    requireCurrent();
    return orderedRow(position_);
}

void Recordset::setBookmark(Bookmark bookmark)
{
    requireOpen();
    // In the fetched order a bookmark is its own position, so it is enough to wait for that row to
    // arrive.
    if (!order_) {
        if (bookmark < 0 || store_->waitForRow(bookmark) <= bookmark)
            throw Error("The bookmark is not valid.");
        position_ = bookmark;
        return;
    }
    // A negative position means the order does not hold the row, as when a filter leaves it out;
    // position_ then stays where it was.
    const qint64 position = order_->positionOf(bookmark);
    if (position < 0)
        throw Error("The bookmark is not valid.");
    position_ = position;
}

Value Recordset::value(int ordinal) const
{
    // The record is checked before the ordinal, so with no current record that error is the one
    // raised, even for a bad ordinal.
    requireCurrent();
    field(ordinal);
    return store_->cell(orderedRow(position_), ordinal);
}

Value Recordset::valueAt(qint64 row, int ordinal) const
{
    requireOpen();
    field(ordinal);
    if (row < 0 || rowsUpTo(row) <= row)
        throw Error(NoCurrentRecord);
    return store_->cell(orderedRow(row), ordinal);
}

// Works in rounds: it visits the rows that are there now, then asks for the next one, which waits
// for the fetch. The loop ends when that row does not come.
void Recordset::forEachRecord(const std::function<void(const std::vector<CellView>&)>& visit)
{
    requireOpen();
    std::vector<CellView> cells;
    qint64 row = std::max<qint64>(position_, 0);
    for (;;) {
        const qint64 available = rowsUpTo(row);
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
                    // The same vector is refilled for the next record, so visit has to take what
                    // it needs before it returns.
                    store_->cells(rows[static_cast<std::size_t>(i)], cells);
                    visit(cells);
                }
                row += batch;
            }
        }
        // Set after a whole round, so if visit throws, the cursor still stands where that round
        // began.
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

// The copy shares the store, order and filter by pointer; moving, sorting or filtering either
// cursor afterwards leaves the other's position and order alone.
Recordset Recordset::clone() const
{
    requireOpen();
    return *this;
}

// The direction is cut off before the brackets: "[Last Name] DESC" becomes "[Last Name]", then
// "Last Name", descending. With neither suffix the order ascends. A field whose own name ends in "
// DESC" can be given in brackets, since the text then ends with "]".
Recordset::SortColumn Recordset::sortColumn(const QString& criterion) const
{
    QString name = criterion.trimmed();
    SortColumn column;
    if (name.endsWith(" DESC", Qt::CaseInsensitive)) {
        column.descending = true;
        name.chop(5);
    } else if (name.endsWith(" ASC", Qt::CaseInsensitive)) {
        name.chop(4);
    }
    name = name.trimmed();
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    column.ordinal = fieldIndex(name);
    if (column.ordinal < 0)
        throw Error("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return column;
}

bool Recordset::waitForAllRows(const std::stop_token& stop) const
{
    // A stop while the rows still arrive ends the wait as well as the sort.
    while (stop.stop_possible() && !store_->isFinished()) {
        // Asking for the row just past the count wakes on the next arrival, on the end of the
        // fetch or on a stop, so the loop sleeps between rows.
        store_->waitForRow(store_->count(), stop);
        if (stop.stop_requested())
            return false;
    }
    // Needed even after the loop has seen the fetch finish, because this is the call that raises
    // the fetch's error. Without a stoppable token it does all of the waiting.
    waitForFetch();
    return true;
}

void Recordset::sort(const QString& criterion, const QLocale& locale, std::stop_token stop)
{
    requireOpen();
    if (criterion.trimmed().isEmpty()) {
        const qint64 n = store_->count();
        // A null order means the fetched order with its removed rows included, so once rows have
        // been removed an explicit order without them is written instead.
        sorted_ = store_->hasRemoved() ? rearranged(nullptr, n, store_->removedRows(), n, 0) : nullptr;
        order_ = sorted_;
        if (filter_)
            presentFiltered({});
        sortCriterion_.clear();
        position_ = 0;
        return;
    }
    // The name is looked up before the wait, so an unknown field raises at once and not after a
    // long fetch.
    const SortColumn column = sortColumn(criterion);
    if (!waitForAllRows(stop))
        return;

    const qint64 n = store_->count();
    const int ordinal = column.ordinal;
    const int type = store_->fields[static_cast<std::size_t>(ordinal)].type;
    const LocaleRules rules(locale);
    const RecordsetLimits limits = recordsetLimits();
    SortLimits sortLimits;
    sortLimits.memoryBudget = orderBudget(*store_, limits.memoryBudget);
    sortLimits.folder = limits.spillFolder;
    // The token is moved from here on; later checks have to use sortLimits.stop.
    sortLimits.stop = std::move(stop);
    auto order = sortRows(
        n,
        [&](qint64 first, qint64 count, SortKeys& keys) {
            std::vector<CellView> cells(static_cast<std::size_t>(count));
            store_->columnCells(first, count, ordinal, cells.data());
            for (const CellView& cell : cells) {
                // Plain text goes to the keys as its stored bytes, without the QString that
                // plainSortKey would make for it.
                if (cell.tag == RowWriter::Text && !isDateType(type) && !isNumericType(type))
                    keys.addText(cell.bytes, rules);
                else
                    keys.add(plainSortKey(cell, type, rules), rules);
            }
        },
        column.descending, sortLimits);
    if (!order)
        return;  // stopped: the order stays as it was
    // The sort ran over all n stored rows, removed ones among them; they are dropped here, and the
    // others keep their sorted sequence.
    if (store_->hasRemoved())
        order = rearranged(order.get(), order->size(), store_->removedRows(), n, 0);
    // presentFiltered clears order_ and reads sorted_, so both are replaced before it is known
    // whether a stop will cut it short. These copies bring the old state back.
    const std::shared_ptr<const RowOrder> sortedBefore = sorted_;
    const std::shared_ptr<const RowOrder> presentedBefore = order_;
    sorted_ = std::move(order);
    order_ = sorted_;
    if (filter_) {
        presentFiltered(sortLimits.stop);
        if (!order_) {
            sorted_ = sortedBefore; // stopped while filtering the new order
            order_ = presentedBefore;
            return;
        }
    }
    // Recorded once the new orders are in place, so that a stopped sort leaves the criterion
    // matching the order still presented.
    sortCriterion_ = criterion;
    position_ = 0;
}

std::vector<qint64> Recordset::firstSortedRows(const QString& criterion, qint64 count, const QLocale& locale,
                                               std::stop_token stop) const
{
    requireOpen();
    const SortColumn column = sortColumn(criterion);
    if (!waitForAllRows(stop))
        return {};
    const int type = store_->fields[static_cast<std::size_t>(column.ordinal)].type;
    const LocaleRules rules(locale);
    // Rows a save removed are asked for too, and left out after.
    const std::set<qint64> removed = store_->removedRows();
    // For 10 rows with 3 removed, 13 are asked for: at most 3 drop out, which leaves 10 if there
    // are that many. When fewer drop out, the surplus is cut from the end.
    std::vector<qint64> first = fq::firstSortedRows(
        store_->count(), count + static_cast<qint64>(removed.size()),
        [&](qint64 first, qint64 n, PlainSortKey* keys) {
            std::vector<CellView> cells(static_cast<std::size_t>(n));
            store_->columnCells(first, n, column.ordinal, cells.data());
            for (const CellView& cell : cells)
                *keys++ = plainSortKey(cell, type, rules);
        },
        rules, column.descending, stop);
    if (!removed.empty())
        std::erase_if(first, [&](qint64 row) { return removed.count(row) > 0; });
    if (static_cast<qint64>(first.size()) > count)
        first.resize(static_cast<std::size_t>(count));
    return first;
}

qint64 Recordset::storedRowAt(qint64 position) const
{
    requireOpen();
    if (position < 0 || rowsUpTo(position) <= position)
        throw Error(NoCurrentRecord);
    return orderedRow(position);
}

// Changes the shared store first, then this cursor's orders, filter and position. Other cursors
// over the store keep the order objects they hold.
void Recordset::putRows(const std::vector<std::pair<qint64, std::vector<Value>>>& replaced,
                        const std::vector<std::vector<Value>>& added, const std::vector<qint64>& removed)
{
    requireOpen();
    if (!store_->isFinished())
        throw Error("The rows are still arriving: saved rows go in place once every row is there.");
    const qint64 presented = order_ ? order_->size() : store_->count();
    // The current record is remembered by its stored number, since its position may shift once
    // rows leave the order; -1 stands for no current record.
    const qint64 current = position_ >= 0 && position_ < presented ? orderedRow(position_) : -1;
    for (const auto& [row, values] : replaced)
        store_->replaceRow(row, values);
    const qint64 firstAdded = store_->appendRows(added);
    const auto addedCount = static_cast<qint64>(added.size());
    store_->removeRows(removed);
    const std::set<qint64> gone(removed.begin(), removed.end());

    // The orders in place lose the removed rows and gain the added ones at
    // their ends; the fetched order gains them of itself. Replaced rows
    // alone change no order.
    if (gone.empty() && addedCount == 0)
        return;
    // Without a sorted order the rows to walk are 0 to firstAdded - 1. Passing the store's new
    // count instead would write the added rows twice, once in the walk and once at the end.
    if (sorted_ || !gone.empty())
        sorted_ = rearranged(sorted_.get(), sorted_ ? sorted_->size() : firstAdded, gone, firstAdded, addedCount);
    if (filter_) {
        // Other cursors may share this filter, so the marks are changed in a copy.
        auto filter = std::make_shared<Filter>(*filter_);
        // Rounds up to whole words: 130 rows take (130 + 63) / 64 = 3.
        filter->marks.resize(static_cast<std::size_t>((store_->count() + 63) / 64), 0);
        // Added rows are marked without being tested against the filter's value, so a newly saved
        // row stays in view even when it does not match. Replaced rows likewise keep the mark they
        // had.
        for (qint64 row = firstAdded; row < firstAdded + addedCount; ++row)
            filter->marks[static_cast<std::size_t>(row / 64)] |= quint64(1) << (row % 64);
        for (const qint64 row : gone)
            filter->marks[static_cast<std::size_t>(row / 64)] &= ~(quint64(1) << (row % 64));
        // A filter in force comes with an order_, so it is used without a null check. The matches
        // are then taken from the new size, because some removed rows may have been outside the
        // filter already.
        order_ = rearranged(order_.get(), order_->size(), gone, firstAdded, addedCount);
        filter->matches = order_->size();
        filter_ = std::move(filter);
    } else {
        order_ = sorted_;
    }
    const qint64 now = order_ ? order_->size() : store_->count();
    // A surviving record is found again by its stored number. If the current one was removed, the
    // position stays as a number, held to the new size: losing the last of 5 rows while on it
    // leaves position 4 of 4, which is EOF.
    if (current >= 0 && gone.count(current) == 0)
        position_ = order_ ? order_->positionOf(current) : current;
    else if (position_ >= 0)
        position_ = std::min(position_, now);
}

std::shared_ptr<const RowOrder> Recordset::rearranged(const RowOrder* order, qint64 size, const std::set<qint64>& gone,
                                                      qint64 firstAdded, qint64 addedCount) const
{
    // The writer is told its row count in advance, so with removals the order is walked twice,
    // first to count. Subtracting gone.size() would not do, since gone may name rows this order
    // does not hold.
    qint64 kept = size;
    if (!gone.empty()) {
        kept = 0;
        forEachOrdered(order, size, [&](qint64 row) { kept += gone.count(row) == 0 ? 1 : 0; });
    }
    const RecordsetLimits limits = recordsetLimits();
    SortLimits orderLimits;
    orderLimits.memoryBudget = orderBudget(*store_, limits.memoryBudget);
    orderLimits.folder = limits.spillFolder;
    RowOrderWriter writer(kept + addedCount, orderLimits);
    forEachOrdered(order, size, [&](qint64 row) {
        if (gone.empty() || gone.count(row) == 0)
            writer.append(row);
    });
    // Added rows go at the end in stored sequence, whatever the sort. An order of 5 rows that
    // loses one and gains two is written as 4 + 2 = 6.
    for (qint64 row = firstAdded; row < firstAdded + addedCount; ++row)
        writer.append(row);
    return writer.finish();
}

QByteArray Recordset::fetchedTextBytesAt(qint64 row, int ordinal) const
{
    requireOpen();
    field(ordinal);
    if (row < 0 || store_->waitForRow(row) <= row)
        throw Error(NoCurrentRecord);
    std::vector<CellView> cells;
    store_->cells(row, cells);
    const CellView& cell = cells.at(static_cast<std::size_t>(ordinal));
    if (cell.tag != RowWriter::Text)
        return {};
    // Copies the bytes, so the result does not depend on the store's memory once this returns.
    return QByteArray(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
}

Value Recordset::fetchedValueAt(qint64 row, int ordinal) const
{
    requireOpen();
    field(ordinal);
    if (row < 0 || store_->waitForRow(row) <= row)
        throw Error(NoCurrentRecord);
    return store_->cell(row, ordinal);
}

QString Recordset::sortCriterion() const { return sortCriterion_; }

// Only pointers are taken over, so this is quick however many rows there are. No lock is held, so
// the thread that sorted the other cursor has to be done with it first.
void Recordset::takeOrderOf(const Recordset& sorted)
{
    requireOpen();
    // An order is a list of row numbers in one store and would name the wrong records in another.
    if (sorted.store_ != store_)
        throw Error("The sorted cursor is not over these rows.");
    order_ = sorted.order_;
    sorted_ = sorted.sorted_;
    filter_ = sorted.filter_;
    sortCriterion_ = sorted.sortCriterion_;
    position_ = 0;
}

void Recordset::presentFiltered(const std::stop_token& stop)
{
    const Filter& filter = *filter_;
    const RecordsetLimits limits = recordsetLimits();
    SortLimits orderLimits;
    orderLimits.memoryBudget = orderBudget(*store_, limits.memoryBudget);
    orderLimits.folder = limits.spillFolder;
    RowOrderWriter writer(filter.matches, orderLimits);
    // A null order_ on return is how sort and filter learn of a stop, so it is cleared first and
    // set again just at the end.
    order_.reset();
    constexpr qint64 WordsBetweenStopChecks = 1024;
    if (!sorted_) {
        for (std::size_t w = 0; w < filter.marks.size(); ++w) {
            // 1024 words are 65536 rows, the same stretch between checks as in the sorted branch
            // below.
            if (w % WordsBetweenStopChecks == 0 && stop.stop_requested())
                return;
            // Clearing the lowest set bit each time visits just the kept rows, in ascending order.
            // Bits 3 and 5 of word 2 give rows 131 and 133.
            for (quint64 bits = filter.marks[w]; bits != 0; bits &= bits - 1)
                writer.append(static_cast<qint64>(w) * 64 + std::countr_zero(bits));
        }
    } else {
        // The sorted order is read a window at a time: it may be in a spill file.
        // Without the rows a save removed, it may be shorter than the rows stored.
        const qint64 size = sorted_->size();
        constexpr qint64 Block = 65536;
        std::vector<qint64> rows(static_cast<std::size_t>(std::max<qint64>(std::min(Block, size), 1)));
        for (qint64 first = 0; first < size; first += Block) {
            if (stop.stop_requested())
                return;
            const qint64 count = std::min(Block, size - first);
            sorted_->rowsAt(first, count, rows.data());
            for (qint64 i = 0; i < count; ++i) {
                const qint64 row = rows[static_cast<std::size_t>(i)];
                // The sorted sequence is walked and the marks merely consulted, so the kept rows
                // stay in sorted order without another sort.
                if (filter.marked(row))
                    writer.append(row);
            }
        }
    }
    order_ = writer.finish();
}

void Recordset::filter(int ordinal, const Value& value, std::stop_token stop)
{
    requireOpen();
    field(ordinal);
    if (!waitForAllRows(stop))
        return;
    const qint64 n = store_->count();
    auto filter = std::make_shared<Filter>();
    filter->ordinal = ordinal;
    filter->value = value;
    filter->marks.assign(static_cast<std::size_t>((n + 63) / 64), 0);
    std::string packed;
    // The wanted value is packed as a stored cell is, so sameCell can compare the two without
    // unpacking rows. The view refers to the bytes in packed, which has to stay unchanged until
    // the pass is over.
    RowWriter(packed).value(value);
    const CellView wanted = viewCell(packed.data(), packed.data() + packed.size(), 0);

    // Blocks are handed out in turn, so a thread that meets spilled rows
    // does not hold up the others.
    const qint64 blocks = (n + FilterBlockRows - 1) / FilterBlockRows;
    std::atomic<qint64> nextBlock{0};
    std::atomic<qint64> matches{0};
    std::atomic<bool> stopped{false};
    // A small recordset gets one thread, and a larger one gets more up to sortThreads().
    const qint64 threads = std::clamp<qint64>(n / sorting::FewestRowsAThread, 1, sorting::sortThreads());
    sorting::onThreads(threads, [&](qint64) {
        std::vector<CellView> cells(static_cast<std::size_t>(FilterBlockRows));
        qint64 found = 0;
        // The atomic increment gives a block to one thread alone. 40000 rows make 3 blocks, the
        // last of them 40000 - 32768 = 7232 rows long.
        for (qint64 block = nextBlock++; block < blocks; block = nextBlock++) {
            if (stop.stop_requested()) {
                stopped = true;
                break;
            }
            const qint64 first = block * FilterBlockRows;
            const qint64 count = std::min(FilterBlockRows, n - first);
            store_->columnCells(first, count, ordinal, cells.data());
            for (qint64 i = 0; i < count; ++i) {
                if (sameCell(cells[static_cast<std::size_t>(i)], wanted)) {
                    const qint64 row = first + i;
                    // An ordinary write without a lock: a block fills 16384 / 64 = 256 mark words
                    // that no other block touches.
                    filter->marks[static_cast<std::size_t>(row / 64)] |= quint64(1) << (row % 64);
                    ++found;
                }
            }
        }
        // Threads count for themselves and add up once at the end, which keeps them from
        // contending for the shared total at each match.
        matches += found;
    });
    // The half-filled marks are dropped with the local filter; nothing in the cursor has changed
    // yet.
    if (stopped)
        return;
    filter->matches = matches;
    // The pass read removed rows too, as the store still holds them. Testing the mark first keeps
    // matches from being lowered for a removed row that never matched.
    for (const qint64 row : store_->removedRows()) {
        if (row < n && filter->marked(row)) {
            filter->marks[static_cast<std::size_t>(row / 64)] &= ~(quint64(1) << (row % 64));
            --filter->matches;
        }
    }

    // presentFiltered reads filter_, so the new filter has to go in before its order exists; the
    // old pair is kept for a stop during that step.
    const std::shared_ptr<const Filter> filterBefore = filter_;
    const std::shared_ptr<const RowOrder> presentedBefore = order_;
    filter_ = std::move(filter);
    presentFiltered(stop);
    if (!order_) {
        filter_ = filterBefore;
        order_ = presentedBefore;
        return;
    }
    position_ = 0;
}

// sorted_ was kept beside the filtered order, so the full order comes back without sorting again.
void Recordset::clearFilter()
{
    requireOpen();
    filter_.reset();
    order_ = sorted_;
    position_ = 0;
}

int Recordset::filterField() const { return filter_ ? filter_->ordinal : -1; }

Value Recordset::filterValue() const { return filter_ ? filter_->value : Value(); }

void Recordset::find(const QString& criterionText, qint64 skipRecords, const QLocale& locale,
                     std::stop_token stop)
{
    requireOpen();
    const Criterion criterion = parseCriterion(criterionText);
    const int ordinal = fieldIndex(criterion.field);
    if (ordinal < 0)
        throw Error("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    const int type = store_->fields[static_cast<std::size_t>(ordinal)].type;
    const LocaleRules rules(locale);
    const CriterionMatcher matcher(criterion, type, rules);
    // BOF counts as the first row. A skip of 0 tests the current record itself, so finding the
    // next match takes a skip of 1: from position 4 the search then starts at 5.
    qint64 row = std::max<qint64>(position_, 0) + skipRecords;
    if (order_) {
        // When nothing matches the result is the order's size, which as a position is EOF.
        position_ = findInOrder(matcher, ordinal, row, stop);
        return;
    }
    // Waits for one row at a time, so a match among the early rows is found while the rest still
    // arrive. The loop ends when the row does not come.
    while (row < store_->waitForRow(row, stop)) {
        if (stop.stop_requested())
            break;
        if (matcher.matches(store_->cell(orderedRow(row), ordinal))) {
            position_ = row;
            return;
        }
        ++row;
    }
    position_ = store_->count();
}

// A sorted order's neighbours lie anywhere in the rows, so walking it reads
// the rows (and a spill file) at random. Instead the rows are read once in
// the order they are stored, the matches marked a bit a row, and then the
// order alone is walked for the first marked row from the start position.
qint64 Recordset::findInOrder(const CriterionMatcher& matcher, int ordinal, qint64 start,
                              const std::stop_token& stop) const
{
    const qint64 n = order_->size();
    if (start >= n)
        return n;
    constexpr qint64 RowsBetweenStopChecks = 4096;
    // A filtered order holds fewer rows than the store: every stored row is marked.
    const qint64 stored = store_->count();
    // Marks go by stored row number, the numbers the order lists, so the walk below can test them
    // directly.
    std::vector<quint64> marked(static_cast<std::size_t>((stored + 63) / 64));
    bool any = false;
    for (qint64 row = 0; row < stored; ++row) {
        // A stop gives the same answer as no match, so the caller needs no separate case for it.
        if (row % RowsBetweenStopChecks == 0 && stop.stop_requested())
            return n;
        if (matcher.matches(store_->cell(row, ordinal))) {
            marked[static_cast<std::size_t>(row / 64)] |= quint64(1) << (row % 64);
            any = true;
        }
    }
    // With no match in the store the walk over the order, and its reads from a spill file, are
    // spared.
    if (!any)
        return n;
    constexpr qint64 Block = 65536;
    std::vector<qint64> rows(static_cast<std::size_t>(std::min(Block, n - start)));
    for (qint64 first = start; first < n; first += Block) {
        if (stop.stop_requested())
            return n;
        const qint64 count = std::min(Block, n - first);
        order_->rowsAt(first, count, rows.data());
        for (qint64 i = 0; i < count; ++i) {
            const qint64 row = rows[static_cast<std::size_t>(i)];
            // The result is a position in the order and not a stored row. In the order 7, 2, 5
            // with rows 5 and 7 marked, a start of 1 gives 2, since row 7 lies before the start.
            if (marked[static_cast<std::size_t>(row / 64)] & (quint64(1) << (row % 64)))
                return first + i;
        }
    }
    return n;
}

} // namespace fq
