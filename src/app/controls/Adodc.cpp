#include "app/controls/Adodc.h"

#include "app/controls/GridEdits.h"
#include "common/Error.h"
#include "common/Job.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <atomic>


namespace fq {

namespace {

QToolButton* navigationButton(QWidget* parent, const QString& name, const QString& text,
                              const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(false);
    return button;
}

} // namespace

Adodc::Adodc(QWidget* parent)
    : QWidget(parent), mailbox_(std::make_shared<Mailbox<Adodc>>(this)), edits_(new GridEdits(this))
{
    setObjectName("Adodc1");

    cmdFirst = navigationButton(this, "cmdFirst", "|<", "First record");
    cmdPrevious = navigationButton(this, "cmdPrevious", "<", "Previous record");
    lblCaption = new QLabel("Adodc1", this);
    lblCaption->setObjectName("lblCaption");
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setFrameShape(QFrame::Panel);
    lblCaption->setFrameShadow(QFrame::Sunken);
    cmdNext = navigationButton(this, "cmdNext", ">", "Next record");
    cmdLast = navigationButton(this, "cmdLast", ">|", "Last record");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cmdFirst);
    layout->addWidget(cmdPrevious);
    layout->addWidget(lblCaption, 1);
    layout->addWidget(cmdNext);
    layout->addWidget(cmdLast);

    connect(cmdFirst, &QToolButton::clicked, this, &Adodc::moveFirst);
    connect(cmdPrevious, &QToolButton::clicked, this, &Adodc::movePrevious);
    connect(cmdNext, &QToolButton::clicked, this, &Adodc::moveNext);
    connect(cmdLast, &QToolButton::clicked, this, &Adodc::moveLast);
}

Adodc::~Adodc()
{
    mailbox_->close();
}

QString Adodc::Caption() const { return lblCaption->text(); }

void Adodc::setCaption(const QString& caption) { lblCaption->setText(caption); }

void Adodc::Refresh(std::shared_ptr<Connection> handedOver)
{
    // The rows of a refresh are reported under its own number, which
    // becomes the control's once its recordset is in place.
    const quint64 refresh = ++latestRefresh_;
    if (refreshJob_)
        stopRefresh();
    refreshing_ = true;
    auto pending = std::make_shared<DataControl::Pending>(control_.beginRefresh(std::move(handedOver)));
    std::shared_ptr<Mailbox<Adodc>> box = mailbox_;
    auto listener = [box, refresh](qint64 rows, bool finished) {
        box->post([refresh, rows, finished](Adodc* target) { target->onFetchProgress(refresh, rows, finished); });
    };
    // Stop cancels the statement in the engine, not only the wait for it.
    auto* job = new Job([pending, listener](Job::Control& control) {
        DataControl::runRefresh(*pending, listener, control.stopToken());
    }, this);
    refreshJob_ = job;
    connect(job, &Job::finished, this, [this, job, refresh, pending](Outcome outcome) {
        job->deleteLater();
        // The refresh keeps how it ended in pending rather than raising it.
        if (outcome == Outcome::Done)
            outcome = pending->outcome;
        // A superseded refresh goes unseen; the latest one speaks for both.
        const bool latest = refresh == latestRefresh_;
        if (latest)
            refreshing_ = false;
        if (latest && outcome == Outcome::Done) {
            adopt(refresh, std::move(*pending));
            emit refreshEnded(Outcome::Done, {});
            return;
        }
        // Only a failure keeps its own words; what is not adopted, stopped
        // or superseded, is closed.
        if (outcome != Outcome::Failed) {
            outcome = Outcome::Stopped;
            pending->error = RefreshStopped;
        }
        pending->outcome = outcome;
        const QString error = pending->error;
        control_.endRefresh(std::move(*pending));
        if (!latest)
            return;
        // The rows shown stay, and so does what they came from.
        control_.connectionString = shownConnectionString_;
        control_.recordSource = shownRecordSource_;
        control_.access = shownAccess_;
        emit refreshEnded(outcome, error);
    });
    job->start();
    emit refreshStarted(job);
}

void Adodc::stopRefresh()
{
    if (refreshJob_)
        refreshJob_->stop();
}

void Adodc::adopt(quint64 refresh, DataControl::Pending&& pending)
{
    emit recordsetAboutToChange();
    // The old rows' fetch is no longer this control's to show or to stop.
    if (fetchJob_) {
        *fetchJobDetached_ = true;
        fetchJob_->stop();
    }
    generation_ = refresh;
    ++orderVersion_;
    rowsKnown_ = 0;
    fetchEnded_ = false;
    captionPending_ = false;
    lastPending_ = false;
    shownConnectionString_ = pending.connectionString;
    shownRecordSource_ = pending.recordSource;
    shownAccess_ = pending.access;
    control_.endRefresh(std::move(pending));
    const fq::Recordset& rs = control_.recordset();
    if (rs.isOpen())
        rowsKnown_ = rs.rowsFetched();
    else
        fetchEnded_ = true;  // a statement without columns: nothing to fetch
    emit recordsetChanged();
    if (rowsKnown_ > 0)
        emit currentMoved(0);
    if (!fetchEnded_)
        watchFetch();
    // The fetch may have ended before the recordset was in place, its last
    // report dropped as not yet this control's.
    if (rs.isOpen() && rs.fetchFinished())
        onFetchProgress(generation_, rs.rowsFetched(), true);
}

void Adodc::watchFetch()
{
    auto watched = std::make_shared<fq::Recordset>(control_.recordset().clone());
    auto detached = std::make_shared<std::atomic<bool>>(false);
    // The fetch runs on the row store's own thread; this job only follows it,
    // so that it shows and stops like any other long work.
    auto* job = new Job([watched, detached](Job::Control& control) {
        const std::stop_token stop = control.stopToken();
        qint64 rows = watched->rowsFetched();
        while (!watched->fetchFinished()) {
            rows = watched->waitForRows(rows, stop);
            if (stop.stop_requested()) {
                // A closed window's rows go with their last reader, not here.
                if (!*detached && !control.jobGone())
                    watched->stopFetch();
                return;
            }
            control.progress(rows);
        }
    }, this);
    fetchJob_ = job;
    fetchJobDetached_ = detached;
    connect(job, &Job::finished, job, &QObject::deleteLater);
    job->start();
    emit fetchStarted(job);
}

qint64 Adodc::rowsKnown() const
{
    // A filter has waited for every row, so its count is there at once.
    return filtered() ? control_.recordset().recordCount() : rowsKnown_;
}

void Adodc::showCount()
{
    const fq::Recordset& rs = control_.recordset();
    if (!fetchEnded_)
        setCaption(QString("Fetching... %1 rows").arg(rowsKnown_));
    else if (rs.filtered())
        setCaption(QString("%1 of %2 records").arg(rs.recordCount()).arg(rs.rowsKept()));
    // A fetch stopped, or cut short by a failure (a lost server), keeps the rows before.
    else if (rs.fetchStopped() || !rs.fetchError().isEmpty())
        setCaption(QString::number(rs.rowsKept()) + " records (partial)");
    else
        setCaption(QString::number(rs.recordCount()) + " records");
}

void Adodc::onFetchProgress(quint64 generation, qint64 rows, bool finished)
{
    if (generation != generation_ || !control_.recordset().isOpen())
        return;
    if (rows > rowsKnown_) {
        const bool first = rowsKnown_ == 0;
        rowsKnown_ = rows;
        if (captionPending_ && !finished)
            showCount();
        emit rowsArrived(rowsKnown());
        if (first)
            emit currentMoved(0);
    }
    if (!finished || fetchEnded_)
        return;
    fetchEnded_ = true;
    const fq::Recordset& rs = control_.recordset();
    QString error = rs.fetchError();
    Outcome outcome = error.isEmpty() ? Outcome::Done : Outcome::Failed;
    if (outcome == Outcome::Done && rs.fetchStopped()) {
        outcome = Outcome::Stopped;
        error = FetchStopped;
    }
    if (captionPending_)
        showCount();
    captionPending_ = false;
    emit fetchFinished(outcome, error);
    if (lastPending_) {
        lastPending_ = false;
        moveLast();
    }
}

void Adodc::showRecordCountWhenFetched()
{
    if (!control_.recordset().isOpen())
        throw Error("Operation is not allowed when the object is closed.");
    captionPending_ = !fetchEnded_;
    showCount();
}

namespace {
qint64 sortPreviewFrom = 100000;
} // namespace

void Adodc::setSortPreviewFrom(qint64 rows) { sortPreviewFrom = rows; }

void Adodc::setSort(const QString& criterion)
{
    if (sortJob_)
        sortJob_->stop();
    std::shared_ptr<fq::Recordset> sorted;
    try {
        sorted = std::make_shared<fq::Recordset>(control_.recordset().clone());
    } catch (const std::exception& e) {
        const QString error = describe(e);
        QMetaObject::invokeMethod(this, [this, error] { emit sortEnded(Outcome::Failed, error); },
                                  Qt::QueuedConnection);
        return;
    }
    // A million rows take a while to sort: on a clone, in the background.
    // The rows a window shows come first, picked in one pass over the keys.
    const quint64 generation = ++sortGeneration_;
    const quint64 version = orderVersion_;
    // The first rows of the whole order would show rows a filter hides.
    const bool preview = rowsKnown_ >= sortPreviewFrom && !sorted->filtered();
    auto* job = new Job([this, sorted, criterion, generation, preview](Job::Control& control) {
        if (preview) {
            auto first = std::make_shared<const std::vector<qint64>>(
                sorted->firstSortedRows(criterion, SortPreviewRows, QLocale(), control.stopToken()));
            if (!first->empty()) {
                control.callOnOwner([this, first, generation] {
                    if (generation == sortGeneration_ && sortJob_)
                        emit sortPreview(first);
                });
            }
        }
        sorted->sort(criterion, QLocale(), control.stopToken());
    }, this);
    sortJob_ = job;
    // New rows: the order found would be of the old ones.
    connect(this, &Adodc::recordsetAboutToChange, job, [job] { job->stop(); });
    connect(job, &Job::finished, this, [this, job, sorted, criterion, version](Outcome outcome, const QString& error) {
        job->deleteLater();
        // A sort superseded by a later one goes unseen; the later one speaks.
        if (sortJob_ != job)
            return;
        sortJob_ = nullptr;
        if (outcome != Outcome::Done) {
            emit sortEnded(outcome, outcome == Outcome::Stopped ? QString(SortStopped) : error);
            return;
        }
        // A filter put in place meanwhile: the order made lacks it.
        if (version != orderVersion_) {
            setSort(criterion);
            return;
        }
        try {
            adoptOrderOf(*sorted);
        } catch (const std::exception& e) {
            emit sortEnded(Outcome::Failed, describe(e));
            return;
        }
        emit sortEnded(Outcome::Done, {});
    });
    job->start();
    emit sortStarted(job);
}

void Adodc::adoptOrderOf(const fq::Recordset& worked)
{
    fq::Recordset& rs = control_.recordset();
    // The user stays on the record they were on, wherever the new order
    // puts it, while it is among the rows presented.
    const bool onRecord = rs.isOpen() && !rs.bof() && !rs.eof();
    const fq::Recordset::Bookmark current = onRecord ? rs.bookmark() : 0;
    emit recordsetAboutToChange();
    ++orderVersion_;
    try {
        rs.takeOrderOf(worked);
    } catch (...) {
        emit recordsetChanged();
        throw;
    }
    if (onRecord) {
        try {
            rs.setBookmark(current);
        } catch (const std::exception&) {
            // Not among the rows presented: the first record stays current.
        }
    }
    emit recordsetChanged();
    syncCurrent();
    if (fetchEnded())
        showCount();
}

void Adodc::putRows(const std::function<void(fq::Recordset&)>& put)
{
    fq::Recordset& rs = control_.recordset();
    emit recordsetAboutToChange();
    try {
        put(rs);
    } catch (...) {
        rowsKnown_ = rs.recordCount();
        emit recordsetChanged();
        throw;
    }
    // The rows presented now: added ones in, removed ones out; the fetch has ended.
    rowsKnown_ = rs.recordCount();
    emit recordsetChanged();
    syncCurrent();
    if (fetchEnded())
        showCount();
}

void Adodc::setFilter(int ordinal, const Value& value)
{
    if (filterJob_)
        filterJob_->stop();
    std::shared_ptr<fq::Recordset> filtered;
    try {
        filtered = std::make_shared<fq::Recordset>(control_.recordset().clone());
        filtered->field(ordinal);
    } catch (const std::exception& e) {
        const QString error = describe(e);
        QMetaObject::invokeMethod(
            this, [this, error] { emit filterEnded(Outcome::Failed, error); }, Qt::QueuedConnection);
        return;
    }
    const quint64 version = orderVersion_;
    auto* job = new Job([filtered, ordinal,
                         value](Job::Control& control) { filtered->filter(ordinal, value, control.stopToken()); },
                        this);
    filterJob_ = job;
    connect(this, &Adodc::recordsetAboutToChange, job, [job] { job->stop(); });
    connect(job, &Job::finished, this,
            [this, job, filtered, ordinal, value, version](Outcome outcome, const QString& error) {
                job->deleteLater();
                if (filterJob_ != job)
                    return;
                filterJob_ = nullptr;
                if (outcome != Outcome::Done) {
                    emit filterEnded(outcome, outcome == Outcome::Stopped ? QString(FilterStopped) : error);
                    return;
                }
                // A sort put in place meanwhile: the filtered order lacks it.
                if (version != orderVersion_) {
                    setFilter(ordinal, value);
                    return;
                }
                try {
                    adoptOrderOf(*filtered);
                } catch (const std::exception& e) {
                    emit filterEnded(Outcome::Failed, describe(e));
                    return;
                }
                emit filterEnded(Outcome::Done, {});
            });
    job->start();
    emit filterStarted(job);
}

void Adodc::clearFilter()
{
    if (filterJob_)
        filterJob_->stop();
    if (!filtered())
        return;
    fq::Recordset unfiltered = control_.recordset().clone();
    unfiltered.clearFilter();
    adoptOrderOf(unfiltered);
}

qint64 Adodc::currentRow() const
{
    if (!control_.recordset().isOpen() || rowsKnown() == 0)
        return -1;
    const qint64 position = control_.recordset().absolutePosition();
    return position > 0 ? position - 1 : -1;
}

void Adodc::syncCurrent()
{
    const qint64 row = currentRow();
    if (row >= 0)
        emit currentMoved(row);
}

void Adodc::moveFirst()
{
    if (!control_.recordset().isOpen() || rowsKnown() == 0)
        return;
    control_.recordset().moveFirst();
    emit currentMoved(0);
}

void Adodc::movePrevious()
{
    const qint64 row = currentRow();
    if (row > 0)
        moveToRow(row - 1);
}

void Adodc::moveNext()
{
    // Only as far as the rows that have arrived: never wait for the fetch.
    const qint64 row = currentRow();
    if (row >= 0 && row + 1 < rowsKnown())
        moveToRow(row + 1);
}

void Adodc::moveLast()
{
    if (!control_.recordset().isOpen() || rowsKnown() == 0)
        return;
    if (!fetchEnded_)
        lastPending_ = true;
    moveToRow(rowsKnown() - 1);
}

void Adodc::moveToRow(qint64 row)
{
    if (!control_.recordset().isOpen() || row < 0 || row >= rowsKnown())
        return;
    control_.recordset().setAbsolutePosition(row + 1);
    emit currentMoved(row);
}

} // namespace fq
