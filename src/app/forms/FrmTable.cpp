#include "app/forms/FrmTable.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/controls/Twips.h"
#include "data/Connection.h"
#include "data/TableList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace fq {

FrmTable::FrmTable(const Services& services, MDIForm1* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      services_(services), mainWindow_(mainWindow)
{
    setObjectName("FrmTable");
    setWindowTitle("Tables");
    setFixedSize(twipsToPixels(3075, this), twipsToPixels(5835, this));

    ListTable = new QListWidget(this);
    ListTable->setObjectName("ListTable");
    ListTable->setSortingEnabled(false);
    ListTable->installEventFilter(this);
    cmdOpen = new QPushButton("&Open", this);
    cmdOpen->setObjectName("cmdOpen");
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Enter on a focused button presses it; in the list, Enter opens (eventFilter).
    cmdOpen->setAutoDefault(true);
    cmdCancel->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListTable, 1);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &FrmTable::cmdOpen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a name opens it, as in any list of things to open.
    connect(ListTable, &QListWidget::itemDoubleClicked, this, [this] { cmdOpen_Click(); });
}

int FrmTable::showModal()
{
    Form_Load();
    return exec();
}

void FrmTable::showModeless()
{
    Form_Load();
    setModal(false);
    show();
}

void FrmTable::report(const std::exception& error)
{
    unsetCursor();
    services_.prompter.message(QString::fromUtf8(error.what()), MessageIcon::Exclamation);
}

void FrmTable::Form_Load()
{
    ListTable->clear();
    try {
        listTables(ConnectionString, [this](const QString& name) { ListTable->addItem(name); });
    } catch (const std::exception& e) {
        report(e);
    }
    if (ListTable->count() > 0)
        ListTable->setCurrentRow(0);
}

bool FrmTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOpen_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmTable::cmdOpen_Click()
{
    setCursor(Qt::WaitCursor);
    const QListWidgetItem* selected = ListTable->currentItem();
    const QString table = selected && selected->isSelected() ? selected->text() : QString();

    // Report and go on: every step runs, whatever failed before it.
    const auto step = [this](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            report(e);
        }
    };
    FrmGrid* grid = nullptr;
    step([&] {
        if (!FormGrid)
            FormGrid = new FrmGrid(services_, mainWindow_);
        grid = FormGrid;
    });
    step([&] {
        grid->showInWorkspace();
        grid->Adodc1->setConnectionString(ConnectionString);
        grid->Adodc1->setCommandType(Adodc::adCmdText);
        grid->Adodc1->setRecordSource(recordSourceForTable(ConnectionString, table), Access::ReadOnly);
    });
    step([&] { grid->Adodc1->Refresh(); });
    step([&] { grid->Adodc1->showRecordCountWhenFetched(); });
    step([&] {
        grid->DataGrid1->setDataSource(grid->Adodc1);
        grid->DataGrid1->Refresh();
    });
    step([&] { grid->setWindowTitle(grid->Adodc1->RecordSource()); });
    unsetCursor();
    done(QDialog::Accepted);
}

} // namespace fq
