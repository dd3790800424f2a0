#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Services.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QPushButton;
class QMenu;
class QAction;

namespace fq {

class FrmGrid;
class Job;
struct RecentConnection;

// The main window: an MDI frame holding the grid windows. While a grid
// window is the active child its menus replace the main window's in the bar.
class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Arrange modes.
    static constexpr int vbCascade = 0;
    static constexpr int vbTileHorizontal = 1;
    static constexpr int vbTileVertical = 2;
    static constexpr int vbArrangeIcons = 3;

    explicit MDIForm1(const Services& services, QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The connection commands: obtain a connection string, then hand it to
    // the table picker with a new grid window.
    void OpenOdbc();
    void EnterConnectionString(const QString& defaultText = {});
    // File, Recent Connections: the connections last opened, numbered, most
    // recent first; called as the menu opens. Choosing one opens it as if
    // its string had been entered; one kept without its password asks for
    // the string first, with the password's key at its end to fill in.
    void listRecentConnectionsIn(QMenu* menu);
    void openRecentConnection(const RecentConnection& entry);

    void Arrange(int mode);
    // Adds a grid window to the workspace (once) and shows it.
    void showGridWindow(FrmGrid* grid);
    QList<FrmGrid*> gridWindows() const;
    // Ends a Windows menu with the open grid windows, numbered, the active
    // one checked; choosing one activates it. Called as the menu opens.
    void listWindowsIn(QMenu* menu);
    // A new about box, shown modal.
    void showAbout();

    QMdiArea* workspace() const { return mdiArea_; }
    const Services& services() const { return services_; }
    bool activatedOnce() const { return activatedOnce_; }
    // Tests that are not about start-up turn off the Open ODBC of the first activation.
    void setOpenOdbcOnFirstActivation(bool on) { openOdbcOnFirstActivation_ = on; }
    // The first activation hands this connection string to the table picker
    // instead of asking for one: the program was started on a database file.
    void openOnFirstActivation(const QString& connectionString) { firstConnection_ = connectionString; }

    // Tools, Compact Database: compacts a database file the user picks.
    void MnuCompactDatabase_Click();
    // Tools, Template Folder: asks for the folder whose templates take the
    // place of the built-in ones; an existing folder is saved for every
    // later generation, any other refused. Built-in Templates forgets it.
    void MnuTemplateFolder_Click();
    void MnuBuiltInTemplates_Click();
    // Checks the template choice in effect, as the setting now says.
    void showTemplateChoice();

    // Asks "Are you sure to exit program?"; true on Yes.
    bool confirmExit();
    // Ends the program without asking again (the question was answered).
    void endProgram();
    // The session is ending: asks once, and on Yes ends the program. True on Yes.
    bool confirmAndEnd();
    // Asks Save, Discard or Cancel of each grid window with edits pending.
    // True when none is left pending; false on Cancel, or while a save
    // runs, which ends the program once everything is saved.
    bool settleEveryGrid();

    // Shows long work in the status bar while it runs, with a Stop button,
    // and the busy pointer over the main window. Call once the job has started.
    // With a unit, the job's progress is a count of it: "what... n unit".
    void track(Job* job, const QString& what, const QString& unit = {});
    QPushButton* stopButton() const { return stopButton_; }
    QLabel* jobLabel() const { return jobLabel_; }

    CommonDialog CommonDialog1;

    QMenu* MnuFile;
    QAction* MnuOpen;
    QAction* MnuConnectionString;
    QMenu* MnuRecentConnections;  // also in each grid window's File menu
    QAction* MnuSeperator;  // "Seperator" (and below): the names the menu items are known by, kept as spelt
    QAction* MnuExit;
    QMenu* MnuWindows;
    QAction* MnuTileHorizontally;
    QAction* MnuTileVertically;
    QAction* MnuCascade;
    QMenu* MnuTools;
    QAction* MnuCompactDatabase;
    QAction* MnuTemplatesSeparator;
    QAction* MnuTemplateFolder;
    QAction* MnuBuiltInTemplates;
    QMenu* MnuHelp;
    QAction* MnuTechnicalSupport;
    QAction* MnuFormquillHomepage;
    QAction* MnuSeperator1;
    QAction* MnuAbout;

signals:
    // Yes was answered to the exit confirmation: the program is to end now.
    void programEnded();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void handOver(const QString& connectionString);
    void showMenusOf(FrmGrid* grid);
    // F10 into the menu bar, Ctrl+Tab to the next grid window.
    void addWindowKeys();
    void updateMenuBar();
    void updateJobPanel();

    Services services_;
    QMdiArea* mdiArea_;
    QList<QMenu*> ownMenus_;
    bool activatedOnce_ = false;
    bool openOdbcOnFirstActivation_ = true;
    QString firstConnection_;
    bool activating_ = false;
    bool ending_ = false;
    QList<QPointer<Job>> jobs_;
    QLabel* jobLabel_;
    QPushButton* stopButton_;
};

} // namespace fq
