#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Services.h"
#include "sql/ScriptRunner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fq {

class FrmGrid;

// The script runner: runs a file of SQL statements, one a line, against the
// grid window's data source, and reports each line and a summary in TxtResult.
class FrmStoredProcedure : public QWidget, private ScriptHost {
    Q_OBJECT
public:
    FrmStoredProcedure(const Services& services, FrmGrid* grid);

    // Centred on the screen, modeless; the window deletes itself when closed.
    void showModeless();

    void cmdBrowse_Click();
    // The run; returns when it has ended.
    void cmdExecute_Click();

    // The result box's text, lines ended by CR LF.
    QString resultText() const { return resultText_; }
    bool running() const { return running_; }

    QPointer<FrmGrid> FormGrid;

    QLabel* Label1;
    QLineEdit* TxtStoredProcedureFile;
    QPushButton* cmdBrowse;
    QLabel* Label2;
    QPlainTextEdit* TxtResult;
    QPushButton* cmdExecute;
    QPushButton* cmdCancel;
    // Lines run so far in the current or last run.
    QLabel* lblProgress;
    CommonDialog CommonDialog1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runQuery(const QString& line) override;
    bool askToContinue(const QString& description) override;
    void resultChanged(const QString& piece, bool replace) override;
    void accomplished() override;
    void setBusy(bool busy) override;

    // Shows the result text appended since the last call, and the line count.
    void flushResult();

    Services services_;
    QString resultText_;
    QString pendingText_;
    qint64 linesRun_ = 0;
    QElapsedTimer sinceFlush_;
    bool running_ = false;
    bool closeWhenDone_ = false;
};

} // namespace fq
