#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Services.h"
#include "common/Job.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace fq {

class Connection;
class FrmGrid;

// The single statement window: runs one statement against the grid window's
// data source. Insert, delete and update, and the statements that control a
// transaction, run on the window's own connection, so a transaction begun in
// the window holds the window's changes; anything else becomes the grid's
// record source. Every statement run by
// Execute is appended to the log.
class FrmSQL : public QWidget {
    Q_OBJECT
public:
    // Opens the window's own connection with the grid's connection string,
    // in the background: a database another program holds locked keeps no
    // window waiting.
    FrmSQL(const Services& services, FrmGrid* grid);
    ~FrmSQL() override;

    // Centred on the screen, modeless; the window deletes itself when closed.
    void showModeless();

    // Runs a statement: insert, delete, update and transaction statements
    // on the window's own connection, every other one as the grid's record
    // source, in the background either way. A failure, and a statement that
    // gives the grid no records, goes to report. A statement for the
    // window's connection while it opens runs once it is open; one after
    // it failed to open opens it again first.
    void RunStatement(const QString& statement, const std::function<void(const QString&)>& report);
    // A statement runs on the window's connection, or the connection opens.
    bool running() const { return running_ || opening_; }
    void cmdExecute_Click();
    void CmdLog_Click();
    void MnuExecute_Click();
    void SaveLog();
    // The log's popup, as the right mouse button released over the log opens it.
    void TxtLog_MouseUp(Qt::MouseButton button, const QPoint& globalPosition);

    // The log box's text, lines ended by CR LF.
    QString logText() const;
    bool logShown() const { return logShown_; }
    // The window's own connection failed to open: why; empty when it is open.
    QString connectionError() const { return connectionError_; }

    QPointer<FrmGrid> FormGrid;

    QLabel* Label1;
    QPlainTextEdit* txtSQL;
    QPushButton* cmdExecute;
    QPushButton* cmdCancel;
    QPushButton* CmdLog;
    QPlainTextEdit* TxtLog;
    CommonDialog CommonDialog1;
    QMenu* MnuFile;
    QAction* MnuExecute;
    QAction* MnuSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void openConnection();
    void reportConnectionFailure();
    void setClientHeight(int outerTwips);
    // In the main window's status bar: how many rows an insert, update or delete changed.
    void showRowsAffected(qint64 rows);
    QString selectedLogText() const;

    Services services_;
    std::shared_ptr<Connection> connection_;
    QString connectionError_;
    QPointer<Job> opening_;
    // The statement asked for while the connection opens.
    std::function<void()> afterOpening_;
    bool logShown_ = false;
    bool running_ = false;
};

} // namespace fq
