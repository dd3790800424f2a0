#pragma once

#include "common/Outcome.h"
#include "data/Field.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace fq {

class Adodc;

// The edits a grid window holds for the rows its data control shows, until
// they are saved or discarded. The grid's rows are the recordset's, in its
// current order, then the rows added, in the order they were added.
//
// What can be edited, how a typed text reads in a field's type, and how a
// save writes and reads back its rows are the data layer's; this is the
// windows' side of it, on the user-interface thread.
class GridEdits : public QObject {
    Q_OBJECT
public:
    explicit GridEdits(Adodc* control);
    ~GridEdits() override;

    // Whether the rows shown can be edited; if not, why, in words for the
    // status bar.
    bool editable() const;
    QString whyReadOnly() const;
    // The check of a new record source has not ended yet.
    bool checking() const;

    // The rows of the recordset, and those added after them.
    qint64 recordsetRows() const;
    qint64 addedRows() const;
    bool isAdded(qint64 row) const { return row >= recordsetRows(); }
    bool isDeleted(qint64 row) const;
    // col -1: any cell of the row.
    bool isChanged(qint64 row, int col) const;
    // A row the last save found changed or deleted by someone else.
    bool isConflicted(qint64 row) const;
    // A cell of an added row left to the field's default, and that default
    // as the database writes it (empty: none, which is NULL).
    bool isDefault(qint64 row, int col) const;
    QString defaultOf(int col) const;
    // What the cell shows: its pending value, else the recordset's; a
    // default is NULL here.
    Value valueAt(qint64 row, int col) const;
    // The rows marked deleted before row, which a save takes away.
    qint64 deletedBefore(qint64 row) const;

    // Reads text in the type of field col, by the regional settings; raises
    // fq::Error saying why when it does not read.
    Value read(int col, const QString& text) const;
    // Raises fq::Error when the row cannot take it (a deleted row).
    void setValue(qint64 row, int col, const Value& value);
    // Values set while one lives are counted and told (changed()) once, at its end.
    class Batch {
    public:
        explicit Batch(GridEdits& edits);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        GridEdits& edits_;
    };
    // A new row, filled with the fields' defaults; its grid row.
    qint64 addRow();
    // Marks the rows deleted; an added row goes at once. The rows so marked
    // or taken away, of those given.
    qint64 deleteRows(const std::vector<qint64>& rows);

    bool pending() const;
    // "2 rows changed, 1 added, 1 deleted".
    QString summary() const;
    void discard();

    // A save in two steps: the work, on the job's thread, writes every
    // change in one transaction and reads the rows saved back, or raises
    // (nothing written, the edits kept); then, on this thread, the grid
    // takes the rows read back and the edits end.
    struct Save;
    std::shared_ptr<Save> beginSave();
    // progress is called with the rows written so far.
    static void runSave(Save& save, std::stop_token stop, const std::function<void(qint64 rows)>& progress = {});
    // On this thread once the work has ended: Done puts the rows read back
    // in place and ends the edits, saying what was saved, in words for the
    // status bar; otherwise the edits stay as they were.
    QString endSave(Save& save, Outcome outcome);
    bool saving() const;

signals:
    // The edits changed: a cell, a row added or deleted, all of them
    // discarded or saved.
    void changed();
    // Rows were added at the end (first to last, grid rows) or taken away.
    void rowsAdded(qint64 first, qint64 last);
    void rowsRemoved(qint64 first, qint64 last);

private:
    void checkEditability();
    void recount();
    void edited();
    void requireEditing() const;
    int newRowOf(qint64 row) const;
    qint64 storedRowOf(qint64 row) const;

    struct State;
    std::unique_ptr<State> state_;
    Adodc* control_;
};

} // namespace fq
