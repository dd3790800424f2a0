#include "app/controls/DataGrid.h"

#include "app/controls/Adodc.h"
#include "common/Error.h"

#include <QHeaderView>

#include <algorithm>
#include <climits>

namespace fq {

void RecordsetModel::setSource(Adodc* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &Adodc::recordsetAboutToChange, this, [this] {
            if (!resetting_) {
                resetting_ = true;
                beginResetModel();
            }
        });
        connect(source_, &Adodc::recordsetChanged, this, [this] {
            if (!resetting_)
                beginResetModel();
            resetting_ = false;
            columns_ = sourceOpen() ? source_->Recordset().fieldCount() : 0;
            rows_ = sourceOpen() ? static_cast<int>(std::min<qint64>(source_->rowsKnown(), INT_MAX)) : 0;
            endResetModel();
        });
        connect(source_, &Adodc::rowsArrived, this, &RecordsetModel::grow);
    }
    reload();
}

bool RecordsetModel::sourceOpen() const
{
    return source_ && source_->Recordset().isOpen();
}

void RecordsetModel::reload()
{
    beginResetModel();
    columns_ = sourceOpen() ? source_->Recordset().fieldCount() : 0;
    rows_ = sourceOpen() ? static_cast<int>(std::min<qint64>(source_->rowsKnown(), INT_MAX)) : 0;
    endResetModel();
}

void RecordsetModel::grow(qint64 rowsKnown)
{
    const int rows = static_cast<int>(std::min<qint64>(rowsKnown, INT_MAX));
    if (resetting_ || rows <= rows_ || columns_ == 0)
        return;
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QString RecordsetModel::displayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString("<%1 bytes>").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

QString RecordsetModel::toolTipText(const QString& text)
{
    // A memo of thousands of characters would make a tooltip as tall as the screen.
    constexpr int MaxLines = 20;
    constexpr int MaxCharacters = 500;
    if (text.isEmpty())
        return {};
    QString shown = QString(text).replace("\r\n", "\n").replace('\r', '\n');
    bool cut = false;
    const QStringList lines = shown.split('\n');
    if (lines.size() > MaxLines) {
        shown = lines.first(MaxLines).join('\n');
        cut = true;
    }
    if (shown.size() > MaxCharacters) {
        shown.truncate(MaxCharacters);
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        cut = true;
    }
    if (cut)
        shown += QChar(0x2026);
    // A tooltip takes anything that looks like HTML as HTML; the value is text.
    return "<p style='white-space:pre-wrap'>" + shown.toHtmlEscaped() + "</p>";
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !sourceOpen() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole)
        return {};
    try {
        const QVariant value = source_->Recordset().valueAt(index.row(), index.column());
        if (value.isNull()) {
            // Set apart from an empty text, greyed as a word that is not the data.
            if (role == Qt::DisplayRole)
                return QString(NullText);
            return role == Qt::ForegroundRole ? QVariant(nullColor()) : QVariant();
        }
        if (role == Qt::ForegroundRole)
            return {};
        const QString text = displayText(value);
        // Line breaks would make a memo cell as tall as its text.
        if (role == Qt::DisplayRole)
            return QString(text).replace('\n', ' ').remove('\r');
        const QString tip = toolTipText(text);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    } catch (const std::exception&) {
        // A row the recordset no longer has shows empty; the next reset fixes the count.
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (!sourceOpen() || section >= columns_)
            return {};
        return source_->Recordset().field(section).name;
    }
    return {};
}

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), model_(new RecordsetModel(this))
{
    setObjectName("DataGrid1");
    setModel(model_);
    // A reset (a sort, a refresh) clears the current index; its column is
    // kept for the record the grid moves to next.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (currentIndex().isValid())
            column_ = currentIndex().column();
    });
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Fixed row heights keep a million rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(16);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!following_ && source_ && current.isValid())
                    source_->moveToRow(current.row());
            });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { sized_ = false; });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!sized_) {
            sized_ = true;
            fitColumns();
        }
    });
}

void DataGrid::setDataSource(Adodc* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    model_->setSource(source);
    if (source_)
        connect(source_, &Adodc::currentMoved, this, &DataGrid::followCurrent);
}

void DataGrid::Refresh()
{
    model_->reload();
    if (model_->rowCount() > 0) {
        sized_ = true;
        fitColumns();
    }
    if (!source_ || !source_->Recordset().isOpen())
        throw Error("Operation is not allowed when the object is closed.");
    source_->syncCurrent();
}

void DataGrid::fitColumns()
{
    // Fitted to the first rows, but a long memo does not push the others out of sight.
    resizeColumnsToContents();
    const int widest = fontMetrics().averageCharWidth() * 40;
    for (int col = 0; col < model_->columnCount(); ++col) {
        if (columnWidth(col) > widest)
            setColumnWidth(col, widest);
    }
}

void DataGrid::followCurrent(qint64 row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const QModelIndex index = model_->index(static_cast<int>(row), Col());
    setCurrentIndex(index);
    scrollTo(index);
    following_ = false;
}

int DataGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column()
                                    : std::clamp(column_, 0, std::max(0, model_->columnCount() - 1));
}

QString DataGrid::columnCaption(int col) const
{
    return model_->headerData(col, Qt::Horizontal).toString();
}

QColor DataGrid::ForeColor() const { return palette().color(QPalette::Text); }

void DataGrid::setForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor DataGrid::BackColor() const { return palette().color(QPalette::Base); }

void DataGrid::setBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::AlternateBase, color);
    setPalette(p);
}

} // namespace fq
