/*
 * Holds the edits made in a grid until a save or discard ends them, and translates between the
 * grid's row numbers and the stored rows and new-row indexes that RowEdits works with. Each
 * refresh of the data control that ends well starts a check on a job, which decides whether the
 * rows can be edited and, if so, gives the edits their target. Edits then pass requireEditing(),
 * change RowEdits, refresh the cached counts and emit changed(). A save runs in the order
 * beginSave(), runSave() on the job's thread, endSave(); in between, the saving flag refuses new
 * edits.
 */
#include "app/controls/GridEdits.h"

#include "app/controls/Adodc.h"
#include "common/Error.h"
#include "common/Job.h"
#include "data/compare/LocaleRules.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/edit/RowEdits.h"

#include <QPointer>

#include <set>

namespace fq {

namespace {

// Serves as a state as well as a message: checking() compares the current reason with this text,
// so a check counts as running as long as the reason equals it.
const char* const Checking = "Checking whether these rows can be edited...";

QString rowsText(qint64 rows, const char* what)
{
    return QString("%1 %2 %3").arg(rows).arg(rows == 1 ? "row" : "rows").arg(what);
}

// Leaves out the kinds with a count of zero: 2 changed, 1 added and 0 deleted give "2 rows
// changed, 1 row added".
QString summaryOf(const RowEdits::Counts& counts)
{
    QStringList parts;
    if (counts.changed > 0)
        parts << rowsText(counts.changed, "changed");
    if (counts.added > 0)
        parts << rowsText(counts.added, "added");
    if (counts.deleted > 0)
        parts << rowsText(counts.deleted, "deleted");
    return parts.isEmpty() ? QString("no changes") : parts.join(", ");
}

} // namespace

// The counts are a cache of edits.counts(), refreshed by recount(); pending(), addedRows() and
// summary() read the cache, so a change to the edits shows there after the next recount. Deleted
// rows are kept here by grid row, while the edits are keyed by stored row.
struct GridEdits::State {
    RowEdits edits;
    RowEdits::Counts counts;
    QString reason = "No rows are shown.";
    // The grid rows marked deleted. While edits are pending the rows keep
    // their order (a sort, a filter or a new record source waits for the
    // edits to be settled), so a grid row stays the same row.
    std::set<qint64> deleted;
    bool saving = false;
    // Batches open, and whether an edit was made in one.
    int batches = 0;
    bool batchEdited = false;
    // The number of the latest check, by which the end of an earlier one is recognised and
    // ignored.
    quint64 check = 0;
    QPointer<Job> checkJob;
    LocaleRules rules;
};

// What the job's thread works on: its own copy of the edits and the connection string, so that
// runSave() needs neither the state nor the control.
struct GridEdits::Save {
    QString connectionString;
    std::shared_ptr<Connection> connection;
    RowEdits edits;
    SavedRows saved;
    std::set<qint64> conflicted;
    RowEdits::Counts counts;
};

GridEdits::GridEdits(Adodc* control) : QObject(control), state_(std::make_unique<State>()), control_(control)
{
    // New rows are checked anew: what can be edited is the record source's.
    connect(control_, &Adodc::refreshEnded, this, [this](Outcome outcome) {
        if (outcome == Outcome::Done)
            checkEditability();
    });
}

// Defined here because destroying the unique_ptr needs State to be a complete type.
GridEdits::~GridEdits() = default;

// Drops every edit and starts the check anew. Until the job ends the edits have no target, so
// editable() is false and the reason is the checking text.
void GridEdits::checkEditability()
{
    const quint64 check = ++state_->check;
    if (state_->checkJob)
        state_->checkJob->stop();
    state_->edits = RowEdits();
    state_->deleted.clear();
    recount();
    if (!control_->Recordset().isOpen()) {
        state_->reason = "No rows are shown.";
        emit changed();
        return;
    }
    state_->reason = Checking;
    struct Result {
        std::shared_ptr<Connection> connection;
        Editability editability;
    };
    // Shared by the work and the finished handler, so it lives as long as either needs it. The
    // inputs below are copied on this thread, which keeps the job off the control.
    auto result = std::make_shared<Result>();
    result->connection = control_->editConnection();
    const QString connectionString = control_->ConnectionString();
    const QString recordSource = control_->RecordSource();
    const std::vector<Field> fields = control_->Recordset().fields();
    // On the edits' own connection: the rows' may be read only, and busy
    // with their fetch.
    auto* job = new Job(
        [result, connectionString, recordSource, fields](Job::Control& control) {
            if (!result->connection)
                result->connection = DataControl::openEditConnection(connectionString);
            result->editability = findEditability(*result->connection, recordSource, fields, control.stopToken());
        },
        this);
    state_->checkJob = job;
    connect(job, &Job::finished, this, [this, job, check, result](Outcome outcome, const QString& error) {
        job->deleteLater();
        // If check 2 starts while check 1 runs, the end of check 1 finds 1 != 2 and leaves the
        // state to check 2.
        if (check != state_->check)
            return;
        // Kept even when the rows turn out not to be editable, so the next check or save need not
        // open another.
        if (result->connection)
            control_->keepEditConnection(result->connection);
        if (outcome == Outcome::Done && result->editability.editable()) {
            state_->edits = RowEdits(*result->editability.target);
            state_->reason.clear();
        } else if (outcome == Outcome::Done) {
            state_->reason = result->editability.reason;
        } else {
            state_->reason = outcome == Outcome::Failed ? "These rows cannot be edited: " + error
                                                        : QString("These rows cannot be edited.");
        }
        emit changed();
    });
    job->start();
    emit changed();
}

void GridEdits::recount() { state_->counts = state_->edits.counts(); }

bool GridEdits::editable() const { return state_->edits.editable() && control_->Recordset().isOpen(); }

bool GridEdits::checking() const { return state_->reason == Checking; }

QString GridEdits::whyReadOnly() const { return editable() ? QString() : state_->reason; }

qint64 GridEdits::recordsetRows() const { return control_->Recordset().isOpen() ? control_->rowsKnown() : 0; }

qint64 GridEdits::addedRows() const { return state_->counts.added; }

// With 100 recordset rows and 2 added, grid rows 100 and 101 give 0 and 1; 99 and 102 raise.
int GridEdits::newRowOf(qint64 row) const
{
    const qint64 added = row - recordsetRows();
    if (added < 0 || added >= addedRows())
        throw Error("There is no such row.");
    return static_cast<int>(added);
}

// The grid row follows the order shown, the stored row does not, which is why the edits are keyed
// by the latter.
qint64 GridEdits::storedRowOf(qint64 row) const { return control_->Recordset().storedRowAt(row); }

bool GridEdits::isDeleted(qint64 row) const { return state_->deleted.count(row) > 0; }

bool GridEdits::isChanged(qint64 row, int col) const
{
    if (!pending() || isAdded(row))
        return false;
    try {
        const qint64 stored = storedRowOf(row);
        return col < 0 ? state_->edits.rowChanged(stored) : state_->edits.cellChanged(stored, col);
    } catch (const std::exception&) {
        return false; // a row not there yet
    }
}

bool GridEdits::isConflicted(qint64 row) const
{
    if (state_->edits.conflictedRows().empty() || isAdded(row))
        return false;
    try {
        return state_->edits.conflictedRows().count(storedRowOf(row)) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool GridEdits::isDefault(qint64 row, int col) const
{
    // isAdded() must come first, since newRowOf() raises for a recordset row.
    return isAdded(row) && state_->edits.newCell(newRowOf(row), col).isDefault;
}

QString GridEdits::defaultOf(int col) const
{
    if (!state_->edits.editable())
        return {};
    const QStringList& defaults = state_->edits.target().defaults;
    return col >= 0 && col < defaults.size() ? defaults[col] : QString();
}

// An added row has no recordset value to fall back on, so it is answered first. The test of
// pending() spares the stored row lookup while nothing is edited.
Value GridEdits::valueAt(qint64 row, int col) const
{
    if (isAdded(row)) {
        const NewCell& cell = state_->edits.newCell(newRowOf(row), col);
        return cell.isDefault ? Value() : cell.value;
    }
    if (pending()) {
        if (std::optional<Value> value = state_->edits.pendingValue(storedRowOf(row), col))
            return *value;
    }
    return control_->Recordset().valueAt(row, col);
}

Value GridEdits::read(int col, const QString& text) const
{
    const fq::Recordset& rs = control_->Recordset();
    if (!rs.isOpen() || col < 0 || col >= rs.fieldCount())
        throw Error("There is no such field.");
    TypedValue typed = readTypedValue(text, rs.field(col), state_->rules);
    if (!typed.ok())
        throw Error(typed.refusal);
    return *typed.value;
}

// Saving is tested first, so that a user who edits during a save is told to wait.
void GridEdits::requireEditing() const
{
    if (state_->saving)
        throw Error("The changes are being saved; edit again when the save has ended.");
    if (!editable())
        throw Error(state_->reason);
}

void GridEdits::setValue(qint64 row, int col, const Value& value)
{
    requireEditing();
    if (isAdded(row))
        state_->edits.setNewValue(newRowOf(row), col, value);
    else
        state_->edits.setValue(control_->Recordset(), storedRowOf(row), col, value);
    edited();
}

// Inside a batch the recount is put off too, so pending() and summary() give the numbers from
// before the batch until it ends.
void GridEdits::edited()
{
    if (state_->batches > 0) {
        state_->batchEdited = true;
        return;
    }
    recount();
    emit changed();
}

GridEdits::Batch::Batch(GridEdits& edits) : edits_(edits) { ++edits_.state_->batches; }

// Batches may nest: the outermost one, bringing the depth to 0, does the telling, and only if
// something was set. With the depth already at 0, edited() goes through to the recount and the
// signal.
GridEdits::Batch::~Batch()
{
    if (--edits_.state_->batches == 0 && edits_.state_->batchEdited) {
        edits_.state_->batchEdited = false;
        edits_.edited();
    }
}

qint64 GridEdits::addRow()
{
    requireEditing();
    const qint64 row = recordsetRows() + state_->edits.addRow();
    // Recounted before the signals, so that a receiver asking for addedRows() already finds the
    // new row counted.
    recount();
    emit rowsAdded(row, row);
    emit changed();
    return row;
}

// Recordset rows are marked and stay in the grid, added rows are removed at once, and rows deleted
// by an earlier call are skipped and not counted. Each row is to be given once, as that test knows
// nothing of the rows in this call.
qint64 GridEdits::deleteRows(const std::vector<qint64>& rows)
{
    requireEditing();
    std::vector<qint64> stored;
    std::vector<qint64> storedPositions;
    std::vector<int> added;
    for (const qint64 row : rows) {
        if (isDeleted(row))
            continue;
        if (isAdded(row)) {
            added.push_back(newRowOf(row));
        } else {
            stored.push_back(storedRowOf(row));
            storedPositions.push_back(row);
        }
    }
    // Comes before the marking below, so an exception here leaves no row marked deleted.
    if (!stored.empty())
        state_->edits.deleteRows(control_->Recordset(), stored);
    state_->deleted.insert(storedPositions.begin(), storedPositions.end());
    if (!added.empty()) {
        state_->edits.deleteNewRows(added);
        recount();
        // The grid's rows after them move up: from the last run to the first.
        std::sort(added.begin(), added.end());
        const qint64 base = recordsetRows();
        // Walks backwards over runs of adjacent indexes, so the numbers of the runs still to be
        // told stay valid. With base 100 and added rows 1, 2 and 4 it emits (104, 104), then (101,
        // 102).
        for (auto last = added.rbegin(); last != added.rend();) {
            auto first = last;
            while (std::next(first) != added.rend() && *std::next(first) == *first - 1)
                ++first;
            emit rowsRemoved(base + *first, base + *last);
            last = std::next(first);
        }
    }
    recount();
    emit changed();
    return static_cast<qint64>(stored.size() + added.size());
}

bool GridEdits::pending() const { return state_->counts.total() > 0; }

QString GridEdits::summary() const { return summaryOf(state_->counts); }

void GridEdits::discard()
{
    if (state_->saving)
        return;
    // Read before the recount, which sets it to zero; with 100 recordset rows and 3 added, the
    // rows removed are 100 to 102.
    const qint64 added = addedRows();
    const qint64 base = recordsetRows();
    state_->edits.discard();
    state_->deleted.clear();
    recount();
    if (added > 0)
        emit rowsRemoved(base, base + added - 1);
    emit changed();
}

bool GridEdits::saving() const { return state_->saving; }

std::shared_ptr<GridEdits::Save> GridEdits::beginSave()
{
    requireEditing();
    if (!pending())
        throw Error("There are no changes to save.");
    // The rows read back are put in place among all of them.
    if (!control_->fetchEnded() || control_->sorting() || control_->filtering())
        throw Error("The changes can be saved once every row has been fetched.");
    auto save = std::make_shared<Save>();
    save->connectionString = control_->ConnectionString();
    save->connection = control_->editConnection();
    // A copy that stays equal to the state's edits during the save, because requireEditing() and
    // discard() turn changes away while saving is set.
    save->edits = state_->edits;
    save->counts = state_->counts;
    state_->saving = true;
    emit changed();
    return save;
}

void GridEdits::runSave(Save& save, std::stop_token stop, const std::function<void(qint64 rows)>& progress)
{
    if (!save.connection)
        save.connection = DataControl::openEditConnection(save.connectionString);
    try {
        save.saved = saveRowEdits(*save.connection, save.edits, stop, progress);
    } catch (const SaveFailed& e) {
        // Noted in the save before the exception goes on, since endSave() is handed just the save
        // and an outcome.
        save.conflicted = e.conflictedRows();
        throw;
    }
}

// With rows 2, 5 and 9 deleted, row 5 gives 1 and row 6 gives 2: the row itself is not counted.
// The set is walked step by step, so the cost grows with the deleted rows before it.
qint64 GridEdits::deletedBefore(qint64 row) const
{
    return static_cast<qint64>(std::distance(state_->deleted.begin(), state_->deleted.lower_bound(row)));
}

QString GridEdits::endSave(Save& save, Outcome outcome)
{
    state_->saving = false;
    // A connection opened by the work is kept whatever the outcome, unless the control has one
    // already.
    if (save.connection && !control_->editConnection())
        control_->keepEditConnection(save.connection);
    if (outcome != Outcome::Done) {
        // Nothing was written: the edits stay as they were, the rows found
        // changed by someone else marked.
        state_->edits.setConflicted(save.conflicted);
        emit changed();
        return {};
    }
    // The edits end with the rows put in place: the grid reads both at once.
    control_->putRows([&](fq::Recordset& rows) {
        // The saved rows are applied with the help of the edits, so discarding them has to come
        // after.
        applySavedRows(rows, save.saved, state_->edits);
        state_->edits.discard();
        state_->deleted.clear();
        recount();
    });
    emit changed();
    // Uses the counts taken when the save began; the state's own were reset with the discard.
    return "Saved: " + summaryOf(save.counts) + ".";
}

} // namespace fq
