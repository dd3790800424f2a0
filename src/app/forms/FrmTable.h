#pragma once

#include "app/prompt/Services.h"
#include "common/Job.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace fq {

class Connection;
class FrmGrid;
class MDIForm1;

// The table picker: lists the tables behind ConnectionString and loads the
// chosen one into FormGrid. It opens one connection, lists the tables on it
// and hands it on to the grid with the chosen table; the work runs in the
// background, with the busy pointer, and Cancel stops it.
class FrmTable : public QDialog {
    Q_OBJECT
public:
    FrmTable(const Services& services, MDIForm1* mainWindow, QWidget* parent = nullptr);

    QString ConnectionString;
    QPointer<FrmGrid> FormGrid;

    // Lists the tables, then shows the picker modal to its parent
    // (connection commands) or modeless (a grid window's Table command).
    // Both return at once. When the listing fails the picker says so once
    // and closes without showing.
    void showModal();
    void showModeless();

    // Starts the listing; listed() follows.
    void Form_Load();
    // Starts loading the selected table into FormGrid. When its rows are
    // there the picker closes; a failure is reported once and the picker
    // stays, for another choice.
    void cmdOpen_Click();
    // A database without tables: shows FormGrid on the connection with no
    // rows, so its SQL windows can create the first table; closes the picker.
    void cmdEmptyGrid_Click();
    // Whether a listing or an opening runs.
    bool busy() const;

    QListWidget* ListTable;
    // Shown instead of an empty list's silence when the database has no tables.
    QLabel* lblNoTables;
    // Offered beside lblNoTables.
    QPushButton* cmdEmptyGrid;
    QPushButton* cmdOpen;
    QPushButton* cmdCancel;

signals:
    // The listing has ended; unless Done, error says why.
    void listed(Outcome outcome, const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void report(const QString& error);
    void setBusy(bool busy);
    // Open is offered while a name is chosen and nothing runs.
    void updateOpen();
    void showWhenListed(bool modal);

    Services services_;
    MDIForm1* mainWindow_;
    // Opened by the listing, handed to the grid by Open.
    std::shared_ptr<Connection> connection_;
    QPointer<Job> listing_;
    QPointer<FrmGrid> opening_;
};

} // namespace fq
