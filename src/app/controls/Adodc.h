#pragma once

#include "common/Job.h"
#include "common/Mailbox.h"
#include "data/connection/DataControl.h"
#include "data/rows/Recordset.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace fq {

class GridEdits;

// What refreshEnded(), sortEnded() and a statement window say of work that
// was stopped: words for the user, never compared to tell what happened.
inline constexpr const char* RefreshStopped = "The query was stopped.";
inline constexpr const char* StatementStopped = "The statement was stopped.";
inline constexpr const char* SortStopped = "The sort was stopped; the rows keep their order.";
inline constexpr const char* FilterStopped = "The filter was stopped; the rows shown stay.";
// What fetchFinished() says of a fetch the user stopped; the rows stay.
inline constexpr const char* FetchStopped = "The fetch was stopped; the rows fetched so far are shown.";

// The grid window's data control: holds the connection string, the record
// source and the open recordset, and shows the record navigation buttons
// (first, previous, caption, next, last). Rows arrive in the background; the
// control reports them on the user-interface thread and never waits for them.
class Adodc : public QWidget {
    Q_OBJECT
public:
    static constexpr int adCmdText = 1;

    explicit Adodc(QWidget* parent = nullptr);
    ~Adodc() override;

    QString ConnectionString() const { return control_.connectionString; }
    void setConnectionString(const QString& connectionString) { control_.connectionString = connectionString; }
    int CommandType() const { return control_.commandType; }
    void setCommandType(int commandType) { control_.commandType = commandType; }
    QString RecordSource() const { return control_.recordSource; }
    // A record source the user typed runs as it is; the table picker's is
    // opened read only, so it can never change the database.
    void setRecordSource(const QString& recordSource, Access access = Access::ReadWrite)
    {
        control_.recordSource = recordSource;
        control_.access = access;
    }
    QString Caption() const;
    void setCaption(const QString& caption);

    // Starts opening the recordset of RecordSource on ConnectionString on a
    // thread of its own and returns at once; refreshEnded() follows. On
    // success the new rows replace the old; on a failure the rows shown, and
    // the connection string and record source that gave them, stay. A
    // Refresh while another runs supersedes it: the earlier result is
    // dropped. The connection is kept from one Refresh to the next (see
    // DataControl); a connection already open on ConnectionString can be
    // handed over instead.
    void Refresh(std::shared_ptr<Connection> handedOver = {});
    bool refreshing() const { return refreshing_; }
    // Drops the result of the Refresh running, if any; refreshEnded() then
    // reports that it was stopped.
    void stopRefresh();
    // The open recordset; a closed one before the first successful Refresh.
    fq::Recordset& Recordset() { return control_.recordset(); }
    const fq::Recordset& Recordset() const { return control_.recordset(); }

    // Sets the caption to the record count + " records" once every row has
    // arrived (at once if they have); until then it counts the rows coming
    // in, and after a stopped fetch it says the count is partial; while a
    // filter is on, "n of N records". Raises when no recordset is open.
    void showRecordCountWhenFetched();
    // Sorts the recordset ("name ASC" / "name DESC") in the background and
    // returns at once; sortEnded() follows. The rows keep their order, and
    // the current record stays current, until the new order is there; the
    // bound grid then follows. Call only when fetchEnded().
    //
    // On a large recordset the first rows of the new order come first, as
    // sortPreview(), in a fraction of the sort's time.
    void setSort(const QString& criterion);
    bool sorting() const { return sortJob_ != nullptr; }
    // The rows from which a sort shows its first rows early (tests lower it),
    // and how many it shows.
    static void setSortPreviewFrom(qint64 rows);
    static constexpr qint64 SortPreviewRows = 1000;
    // Filters the recordset to the rows whose field at ordinal holds value
    // (Recordset::filter), in the background once every row is there, and
    // returns at once; filterEnded() follows. The rows shown stay until the
    // filtered ones are there; the current record stays current when the
    // filter keeps it. A sort keeps the filter, and a new Refresh ends it.
    void setFilter(int ordinal, const Value& value);
    // Every row again, in the order they have; at once.
    void clearFilter();
    bool filtering() const { return filterJob_ != nullptr; }
    bool filtered() const { return control_.recordset().isOpen() && control_.recordset().filtered(); }
    // Call after moving Recordset() directly, so the bound grid follows.
    void syncCurrent();

    // The edits pending for the rows shown; they end with those rows.
    GridEdits* edits() const { return edits_; }
    // The read-write connection the edits are checked and saved on
    // (DataControl::editConnection), kept on this thread.
    std::shared_ptr<Connection> editConnection() const { return control_.editConnection(); }
    void keepEditConnection(std::shared_ptr<Connection> connection)
    {
        control_.keepEditConnection(std::move(connection));
    }
    // Changes the rows in place (put: a save's rows read back), the bound
    // grid following; the sort, the filter and the current record stay.
    void putRows(const std::function<void(fq::Recordset&)>& put);

    // Rows reported so far (while a filter is on, the rows it keeps), and
    // whether the fetch has ended (and no Refresh runs); never waits.
    qint64 rowsKnown() const;
    bool fetchEnded() const { return fetchEnded_ && !refreshing_; }

    QToolButton* cmdFirst;
    QToolButton* cmdPrevious;
    QLabel* lblCaption;
    QToolButton* cmdNext;
    QToolButton* cmdLast;

public slots:
    void moveFirst();
    void movePrevious();
    void moveNext();
    // Before the fetch ends this goes to the last row so far, and to the
    // real last row when the fetch ends.
    void moveLast();
    void moveToRow(qint64 row);

signals:
    // A Refresh has started its work, which job runs.
    void refreshStarted(Job* job);
    // A sort has started its work, which job runs.
    void sortStarted(Job* job);
    // The rows of a new recordset are being fetched; stopping the job ends
    // the fetch with the rows there so far. Its progress is the rows fetched.
    void fetchStarted(Job* job);
    // The first rows of a running sort's order (rows of the fetched order,
    // 0-based), shown until sortEnded(); Find, the export and the generators
    // still wait for the whole order.
    void sortPreview(std::shared_ptr<const std::vector<qint64>> rows);
    // A sort has ended; unless Done the order is unchanged, and error says
    // why (SortStopped for a stop).
    void sortEnded(Outcome outcome, const QString& error);
    // A filter has started its work, which job runs; it has ended: unless
    // Done the rows shown are unchanged, and error says why (FilterStopped).
    void filterStarted(Job* job);
    void filterEnded(Outcome outcome, const QString& error);
    // A Refresh has ended; unless Done the rows shown stay, and error says
    // why (RefreshStopped for a stop).
    void refreshEnded(Outcome outcome, const QString& error);
    void recordsetAboutToChange();
    void recordsetChanged();
    void rowsArrived(qint64 rowsKnown);
    // The fetch has ended: Done when every row is there; Stopped, the rows
    // so far staying, with FetchStopped; Failed with the fetch's failure.
    void fetchFinished(Outcome outcome, const QString& error);
    // The current record is now row (0-based, current order).
    void currentMoved(qint64 row);

private:
    void onFetchProgress(quint64 generation, qint64 rows, bool finished);
    void adopt(quint64 refresh, DataControl::Pending&& pending);
    void watchFetch();
    void showCount();
    qint64 currentRow() const;
    // Puts in place the order and filter of a cursor worked on elsewhere,
    // the current record kept when it is among the rows presented.
    void adoptOrderOf(const fq::Recordset& worked);

    DataControl control_;
    std::shared_ptr<Mailbox<Adodc>> mailbox_;
    GridEdits* edits_;
    quint64 generation_ = 0;
    quint64 latestRefresh_ = 0;
    bool refreshing_ = false;
    QPointer<Job> refreshJob_;
    QPointer<Job> sortJob_;
    quint64 sortGeneration_ = 0;
    QPointer<Job> filterJob_;
    // Counts the orders and filters put in place: a sort or filter worked on
    // a clone taken before another was put in place starts again.
    quint64 orderVersion_ = 0;
    QPointer<Job> fetchJob_;
    // Set when the rows the fetch job watches are no longer shown: its end
    // then leaves their fetch alone (a clone elsewhere may still read it).
    std::shared_ptr<std::atomic<bool>> fetchJobDetached_;
    // What the rows shown came from.
    QString shownConnectionString_;
    QString shownRecordSource_;
    Access shownAccess_ = Access::ReadWrite;
    qint64 rowsKnown_ = 0;
    bool fetchEnded_ = true;
    bool captionPending_ = false;
    bool lastPending_ = false;
};

} // namespace fq
