#pragma once

#include "app/prompt/Services.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;

namespace fq {

class FrmGrid;
class MDIForm1;

// The table picker: lists the tables behind ConnectionString and loads the
// chosen one into FormGrid.
class FrmTable : public QDialog {
    Q_OBJECT
public:
    FrmTable(const Services& services, MDIForm1* mainWindow, QWidget* parent = nullptr);

    QString ConnectionString;
    QPointer<FrmGrid> FormGrid;

    // Lists the tables, then shows the picker modal (connection commands)
    // or modeless (a grid window's Table command).
    int showModal();
    void showModeless();

    // The listing, run as the window loads; a failure is reported and keeps
    // the names listed before it.
    void Form_Load();
    // Loads the selected table into FormGrid; each failing step is reported
    // and the next one still runs.
    void cmdOpen_Click();

    QListWidget* ListTable;
    QPushButton* cmdOpen;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const std::exception& error);

    Services services_;
    MDIForm1* mainWindow_;
};

} // namespace fq
