#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Services.h"
#include "common/Job.h"
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace fq {

class Adodc;
class FrmGrid;

// The script runner: runs a file of SQL statements, one a line (or each
// ended by a ";", when chkStatementsEndWithSemicolon is on), against the
// grid window's data source, and reports each line and a summary in TxtResult.
// The run goes on a thread of its own; query lines go to the grid window,
// whose rows the run waits for before the next line. Cancel stops a run
// after the line it is on, cutting that line short in the engine.
class FrmStoredProcedure : public QWidget {
    Q_OBJECT
public:
    FrmStoredProcedure(const Services& services, FrmGrid* grid);
    ~FrmStoredProcedure() override;

    // Centred on the screen, modeless; the window deletes itself when closed.
    void showModeless();

    void cmdBrowse_Click();
    // Starts the run; returns at once. runEnded() follows.
    void cmdExecute_Click();
    // During a run: stops it after the current line. Otherwise closes the window.
    void cmdCancel_Click();

    // The result box's text, lines ended by CR LF; the box holds the only copy.
    QString resultText() const;
    bool running() const { return running_; }

    // How much new result text a run may have waiting for the box: past it,
    // the run asks the box to take it now and waits until it has.
    qsizetype resultBatchLimit = 32 * 1024;

    QPointer<FrmGrid> FormGrid;

    QLabel* Label1;
    QLineEdit* TxtStoredProcedureFile;
    QPushButton* cmdBrowse;
    QLabel* Label2;
    // Off: one statement a line. On: each statement ends with a ";" and
    // may span lines (ScriptSplit::Statements).
    QCheckBox* chkStatementsEndWithSemicolon;
    QPlainTextEdit* TxtResult;
    QPushButton* cmdExecute;
    QPushButton* cmdCancel;
    // Lines run so far in the current or last run.
    QLabel* lblProgress;
    CommonDialog CommonDialog1;

signals:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RunState;
    class RunHost;
    // On this window's thread, for the run: a query line into the grid,
    // and the question after a failure.
    void runQueryForRun(const QString& line, std::function<void(Outcome outcome, const QString& error)> done);
    bool askToContinueForRun(const QString& description);
    // Shows the result text the run has added since the last call, and the line count.
    void flushResult();
    void endRun();
    // Stops the run, and the query line it has running in the grid with it.
    void stopRun();

    Services services_;
    std::shared_ptr<RunState> run_;
    QPointer<Job> job_;
    // The grid control running the run's current query line, while it does.
    QPointer<Adodc> runQueryControl_;
    QTimer* flushTimer_;
    bool running_ = false;
};

} // namespace fq
