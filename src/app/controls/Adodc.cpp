#include "app/controls/Adodc.h"

#include "common/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <mutex>

namespace fq {

// Where the fetching thread posts its progress. The control clears target
// before it goes, under the lock, so no thread posts to a deleted control.
struct FetchMailbox {
    std::mutex mutex;
    Adodc* target = nullptr;
};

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
    : QWidget(parent), mailbox_(std::make_shared<FetchMailbox>())
{
    setObjectName("Adodc1");
    mailbox_->target = this;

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
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->target = nullptr;
}

QString Adodc::Caption() const { return lblCaption->text(); }

void Adodc::setCaption(const QString& caption) { lblCaption->setText(caption); }

void Adodc::Refresh()
{
    emit recordsetAboutToChange();
    ++generation_;
    rowsKnown_ = 0;
    fetchEnded_ = true;
    captionPending_ = false;
    lastPending_ = false;
    try {
        const quint64 generation = generation_;
        std::shared_ptr<FetchMailbox> box = mailbox_;
        auto listener = [box, generation](qint64 rows, bool finished) {
            std::lock_guard lock(box->mutex);
            if (Adodc* target = box->target) {
                QMetaObject::invokeMethod(
                    target, [target, generation, rows, finished] {
                        target->onFetchProgress(generation, rows, finished);
                    },
                    Qt::QueuedConnection);
            }
        };
        fetchEnded_ = false;
        control_.refresh(listener);
        if (control_.recordset().isOpen())
            rowsKnown_ = control_.recordset().rowsFetched();
        else
            fetchEnded_ = true;  // a statement without columns: nothing to fetch
    } catch (...) {
        fetchEnded_ = true;
        emit recordsetChanged();
        throw;
    }
    emit recordsetChanged();
    if (rowsKnown_ > 0)
        emit currentMoved(0);
}

void Adodc::onFetchProgress(quint64 generation, qint64 rows, bool finished)
{
    if (generation != generation_ || !control_.recordset().isOpen())
        return;
    if (rows > rowsKnown_) {
        const bool first = rowsKnown_ == 0;
        rowsKnown_ = rows;
        emit rowsArrived(rowsKnown_);
        if (first)
            emit currentMoved(0);
    }
    if (!finished || fetchEnded_)
        return;
    fetchEnded_ = true;
    const QString error = control_.recordset().fetchError();
    if (captionPending_ && error.isEmpty())
        setCaption(QString::number(control_.recordset().recordCount()) + " records");
    captionPending_ = false;
    emit fetchFinished(error);
    if (lastPending_) {
        lastPending_ = false;
        moveLast();
    }
}

void Adodc::showRecordCountWhenFetched()
{
    if (!control_.recordset().isOpen())
        throw Error("Operation is not allowed when the object is closed.");
    if (fetchEnded_)
        setCaption(QString::number(control_.recordset().recordCount()) + " records");
    else
        captionPending_ = true;
}

void Adodc::setSort(const QString& criterion)
{
    fq::Recordset& rs = control_.recordset();
    // The user stays on the record they were on, wherever the sort puts it.
    const bool onRecord = rs.isOpen() && !rs.bof() && !rs.eof();
    const fq::Recordset::Bookmark current = onRecord ? rs.bookmark() : 0;
    emit recordsetAboutToChange();
    try {
        rs.sort(criterion);
        if (onRecord)
            rs.setBookmark(current);
    } catch (...) {
        emit recordsetChanged();
        throw;
    }
    emit recordsetChanged();
    syncCurrent();
}

qint64 Adodc::currentRow() const
{
    if (!control_.recordset().isOpen() || rowsKnown_ == 0)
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
    if (!control_.recordset().isOpen() || rowsKnown_ == 0)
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
    if (row >= 0 && row + 1 < rowsKnown_)
        moveToRow(row + 1);
}

void Adodc::moveLast()
{
    if (!control_.recordset().isOpen() || rowsKnown_ == 0)
        return;
    if (!fetchEnded_)
        lastPending_ = true;
    moveToRow(rowsKnown_ - 1);
}

void Adodc::moveToRow(qint64 row)
{
    if (!control_.recordset().isOpen() || row < 0 || row >= rowsKnown_)
        return;
    control_.recordset().setAbsolutePosition(row + 1);
    emit currentMoved(row);
}

} // namespace fq
