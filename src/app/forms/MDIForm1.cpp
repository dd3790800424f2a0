#include "app/forms/MDIForm1.h"

#include "app/controls/Adodc.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmSQL.h"
#include "app/forms/FrmStoredProcedure.h"
#include "app/forms/FrmTable.h"
#include "app/forms/ProgramArt.h"
#include "app/prompt/WebPages.h"
#include "app/forms/frmAbout.h"
#include "app/RecentConnections.h"
#include "app/TemplateFolderSetting.h"
#include "codegen/Templates.h"
#include "data/sqlite/Compaction.h"
#include "common/Error.h"
#include "common/Job.h"
#include "data/connection/ConnectionString.h"
#include "sql/Statements.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace fq {

namespace {

// A caption's line breaks, drawn as blanks.
QString oneLine(QString text)
{
    text.replace("\r\n", " ");
    for (const char16_t lineBreak : {u'\r', u'\n', char16_t(QChar::LineSeparator), char16_t(QChar::ParagraphSeparator)})
        text.replace(QChar(lineBreak), ' ');
    return text;
}

} // namespace

MDIForm1::MDIForm1(const Services& services, QWidget* parent)
    : QMainWindow(parent), CommonDialog1(services.prompter), services_(services)
{
    setObjectName("MDIForm1");
    setWindowTitle(ApplicationTitle);
    setWindowIcon(programIcon());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName("workspace");
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea_);

    MnuFile = new QMenu("&File", this);
    MnuOpen = MnuFile->addAction("&Open ODBC");
    MnuConnectionString = MnuFile->addAction("&Enter Connection String");
    MnuRecentConnections = MnuFile->addMenu("&Recent Connections");
    MnuRecentConnections->setObjectName("MnuRecentConnections");
    MnuSeperator = MnuFile->addSeparator();
    MnuExit = MnuFile->addAction("E&xit");

    MnuWindows = new QMenu("&Windows", this);
    MnuTileHorizontally = MnuWindows->addAction("Tile &Horizontally");
    MnuTileVertically = MnuWindows->addAction("Tile &Vertically");
    MnuCascade = MnuWindows->addAction("&Cascade");

    MnuTools = new QMenu("&Tools", this);
    // Only SQLite files can be compacted here: "(Access only)" would say the opposite.
    MnuCompactDatabase = MnuTools->addAction("&Compact Database");
    MnuTemplatesSeparator = MnuTools->addSeparator();
    // One of the two is checked: where the generators' templates come from.
    MnuBuiltInTemplates = MnuTools->addAction("&Built-in Templates");
    MnuTemplateFolder = MnuTools->addAction("&Template Folder...");
    auto* templateChoice = new QActionGroup(this);
    for (QAction* action : {MnuBuiltInTemplates, MnuTemplateFolder}) {
        action->setCheckable(true);
        templateChoice->addAction(action);
    }

    MnuHelp = new QMenu("&Help", this);
    MnuTechnicalSupport = MnuHelp->addAction("&Online Support");
    MnuFormquillHomepage = MnuHelp->addAction("&Formquill Homepage");
    MnuSeperator1 = MnuHelp->addSeparator();
    MnuAbout = MnuHelp->addAction("&About Formquill");

    ownMenus_ = {MnuFile, MnuWindows, MnuTools, MnuHelp};
    MnuFile->setObjectName("MnuFile");
    MnuWindows->setObjectName("MnuWindows");
    MnuTools->setObjectName("MnuTools");
    MnuHelp->setObjectName("MnuHelp");

    connect(MnuOpen, &QAction::triggered, this, [this] { OpenOdbc(); });
    connect(MnuConnectionString, &QAction::triggered, this, [this] { EnterConnectionString(); });
    connect(MnuRecentConnections, &QMenu::aboutToShow, this, [this] { listRecentConnectionsIn(MnuRecentConnections); });
    connect(MnuExit, &QAction::triggered, this, &QWidget::close);
    connect(MnuTileHorizontally, &QAction::triggered, this, [this] { Arrange(vbTileHorizontal); });
    connect(MnuTileVertically, &QAction::triggered, this, [this] { Arrange(vbTileVertical); });
    connect(MnuCascade, &QAction::triggered, this, [this] { Arrange(vbCascade); });
    connect(MnuWindows, &QMenu::aboutToShow, this, [this] { listWindowsIn(MnuWindows); });
    connect(MnuCompactDatabase, &QAction::triggered, this, &MDIForm1::MnuCompactDatabase_Click);
    connect(MnuTemplateFolder, &QAction::triggered, this, &MDIForm1::MnuTemplateFolder_Click);
    connect(MnuBuiltInTemplates, &QAction::triggered, this, &MDIForm1::MnuBuiltInTemplates_Click);
    // Another program's run may have changed the setting meanwhile.
    connect(MnuTools, &QMenu::aboutToShow, this, &MDIForm1::showTemplateChoice);
    connect(MnuTechnicalSupport, &QAction::triggered, this, [this] { OpenUserGuide(services_); });
    connect(MnuFormquillHomepage, &QAction::triggered, this, [this] { OpenUserGuide(services_); });
    connect(MnuAbout, &QAction::triggered, this, &MDIForm1::showAbout);

    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MDIForm1::updateMenuBar);
    showMenusOf(nullptr);
    addWindowKeys();
    showTemplateChoice();

    jobLabel_ = new QLabel(this);
    jobLabel_->setObjectName("jobLabel");
    stopButton_ = new QPushButton("Stop", this);
    stopButton_->setObjectName("stopButton");
    statusBar()->addPermanentWidget(jobLabel_);
    statusBar()->addPermanentWidget(stopButton_);
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        for (const QPointer<Job>& job : jobs_) {
            if (job)
                job->stop();
        }
    });
    updateJobPanel();
}

void MDIForm1::addWindowKeys()
{
    // F10 opens the bar, as the menus' access keys do.
    const auto addKey = [this](const char* name, const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(key);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    addKey("menuBarKey", QKeySequence(Qt::Key_F10), [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
    addKey("nextWindowKey", QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { mdiArea_->activateNextSubWindow(); });
    // The window frame's own Close has the desktop's keys, Ctrl+F4 only on
    // some (not X11's, GNOME's or KDE's); the key is here for every desktop,
    // and showGridWindow takes it off the frame's Close, so it is never ambiguous.
    addKey("closeWindowKey", QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { mdiArea_->closeActiveSubWindow(); });
}

void MDIForm1::track(Job* job, const QString& what, const QString& unit)
{
    // Only a started job: one that has ended leaves the panel.
    job->setProperty("what", what);
    jobs_.append(job);
    if (!unit.isEmpty()) {
        connect(job, &Job::progress, this, [this, job, unit](qint64 done) {
            job->setProperty("progress", QString("%1 %2").arg(done).arg(unit));
            updateJobPanel();
        });
    }
    // Before the job's own handlers, whose questions would show beside the
    // work as if it still ran; and after them, as they may start the next piece.
    connect(job, &Job::ended, this, &MDIForm1::updateJobPanel);
    connect(job, &Job::finished, this, [this] { QTimer::singleShot(0, this, &MDIForm1::updateJobPanel); });
    connect(job, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &MDIForm1::updateJobPanel); });
    updateJobPanel();
}

void MDIForm1::updateJobPanel()
{
    jobs_.removeIf([](const QPointer<Job>& job) { return !job || !job->running(); });
    QString what;
    for (const QPointer<Job>& job : jobs_) {
        if (job->running() && !job->stopRequested()) {
            what = job->property("what").toString() + "...";
            const QString progress = job->property("progress").toString();
            if (!progress.isEmpty())
                what += " " + progress;
        }
    }
    jobLabel_->setText(what);
    jobLabel_->setVisible(!what.isEmpty());
    stopButton_->setVisible(!what.isEmpty());
    if (what.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}

MDIForm1::~MDIForm1()
{
    // The grid windows' menus may sit in the bar; take them out before the
    // windows go, so the bar never holds a menu of a deleted window; and no
    // longer follow the workspace, which outlives this part of the window.
    disconnect(mdiArea_, nullptr, this, nullptr);
    menuBar()->clear();
}

void MDIForm1::showMenusOf(FrmGrid* grid)
{
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* menu : grid ? grid->menus() : ownMenus_)
        bar->addMenu(menu);
}

void MDIForm1::updateMenuBar()
{
    // The current child, not only an active one: the bar keeps a grid
    // window's menus while a dialog has the focus.
    QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    auto* grid = sub ? qobject_cast<FrmGrid*>(sub->widget()) : nullptr;
    if (grid && !sub->isVisible())
        grid = nullptr;
    showMenusOf(grid);
}

bool MDIForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && openOdbcOnFirstActivation_ && !activatedOnce_
        && !activating_) {
        activating_ = true;
        // Run outside the activation event, so the dialogs it shows are ordinary ones.
        QTimer::singleShot(0, this, [this] {
            if (firstConnection_.isEmpty())
                OpenOdbc();
            else
                handOver(firstConnection_);
            activatedOnce_ = true;
            activating_ = false;
        });
    }
    return QMainWindow::event(event);
}

void MDIForm1::MnuCompactDatabase_Click()
{
    // SQLite files are what this platform can compact; Access files are told apart by their header.
    CommonDialog1.Filter = "SQLite Database|*.db;*.sqlite;*.sqlite3|Access Database|*.mdb|All files|*.*";
    // Beside the database of the grid window in front, if there is one.
    const QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    const auto* grid = sub ? qobject_cast<FrmGrid*>(sub->widget()) : nullptr;
    startInDatabaseFolder(CommonDialog1, grid ? grid->Adodc1->ConnectionString() : QString());
    const QString path = OpenFileOpenDialog(CommonDialog1);
    if (!QFileInfo(path).isFile())
        return;
    // A large file takes a while: the work runs in the background and can be stopped.
    auto compacted = std::make_shared<bool>(false);
    auto* job = new Job([path, compacted](Job::Control& control) {
        CompactAccessDatabase(path, control.stopToken());
        *compacted = true;
    }, this);
    connect(job, &Job::finished, this, [this, job, path, compacted](Outcome, const QString& error) {
        job->deleteLater();
        // A file compacted is compacted, whatever stop came after: say so.
        // A compaction that did not happen, stopped or failed, says why.
        if (*compacted)
            services_.prompter.message(path + " compacted", MessageIcon::Information);
        else
            services_.prompter.message(error, MessageIcon::Critical);
    });
    job->start();
    track(job, "Compacting " + QFileInfo(path).fileName());
}

void MDIForm1::MnuTemplateFolder_Click()
{
    const QString current = templateFolderSetting();
    const QString answer = services_.prompter.input(
        "A template in this folder at the same path as a built-in one"
        " (web-report/Report.asp.mustache, ...) takes its place. Folder:",
        "Template Folder", current);
    // The folder as typed: a blank before an existing path is not that path.
    if (answer.trimmed().isEmpty()) {
        showTemplateChoice();
        return;
    }
    if (!QFileInfo(answer).isDir()) {
        services_.prompter.message("The folder " + answer + " does not exist. The templates were not changed.",
                                   MessageIcon::Critical);
        showTemplateChoice();
        return;
    }
    // Kept whole: a later run may start in another folder.
    const QString folder = QDir::cleanPath(QFileInfo(answer).absoluteFilePath());
    try {
        saveTemplateFolderSetting(folder);
        // A misspelt name overrides nothing, silently; say so now.
        const QStringList stray = TemplateSet(folder).strayOverrides();
        if (!stray.isEmpty()) {
            services_.prompter.message("These files in " + folder + " take the place of no built-in template,"
                                           " so they are not used:" + QString(QChar(13)) + stray.join(QChar(13)),
                                       MessageIcon::Exclamation);
        }
    } catch (const std::exception& e) {
        services_.prompter.message(describe(e), MessageIcon::Critical);
    }
    showTemplateChoice();
}

void MDIForm1::MnuBuiltInTemplates_Click()
{
    try {
        saveTemplateFolderSetting({});
    } catch (const std::exception& e) {
        services_.prompter.message(describe(e), MessageIcon::Critical);
    }
    showTemplateChoice();
}

void MDIForm1::showTemplateChoice()
{
    const QString folder = templateFolderSetting();
    (folder.isEmpty() ? MnuBuiltInTemplates : MnuTemplateFolder)->setChecked(true);
    MnuTemplateFolder->setStatusTip(folder);
}

void MDIForm1::endProgram()
{
    ending_ = true;
    close();
}

bool MDIForm1::confirmAndEnd()
{
    if (!confirmExit() || !settleEveryGrid())
        return false;
    endProgram();
    return true;
}

bool MDIForm1::settleEveryGrid()
{
    for (FrmGrid* grid : gridWindows()) {
        if (!grid->changesPending() && !grid->saving())
            continue;
        // The question is about the window in front.
        showGridWindow(grid);
        const QPointer<MDIForm1> self(this);
        const FrmGrid::Settled settled = grid->settleChanges("exiting", [self](bool saved) {
            if (self && saved && self->settleEveryGrid())
                self->endProgram();
        });
        if (settled != FrmGrid::Settled::Now)
            return false;
    }
    return true;
}

bool MDIForm1::confirmExit()
{
    return services_.prompter.message("Are you sure to exit program?", MessageIcon::Question,
                                      MessageButtons::YesNoCancel)
        == MessageAnswer::Yes;
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    // Edits not saved are settled after the exit is confirmed; a save ends
    // the program when it has saved.
    if (!ending_ && !(confirmExit() && settleEveryGrid())) {
        event->ignore();
        return;
    }
    ending_ = true;
    // Work still running stops now, and says nothing when it ends.
    for (const QPointer<Job>& job : jobs_) {
        if (job)
            job->stop();
    }
    // Every window closes without further events or questions.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        sub->hide();
        sub->deleteLater();
    }
    menuBar()->clear();
    event->accept();
    emit programEnded();
}

void MDIForm1::OpenOdbc()
{
    QString s = PromptConnectionString(services_.prompter);
    if (s.isEmpty())
        return;
    // Both boxes show the password as ****; accepted as shown, it is still the real one.
    const MessageAnswer answer =
        services_.prompter.message("Build this connection?" + QString(QChar(13)) + ConnectionString::masked(s),
                                   MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer != MessageAnswer::Yes) {
        const QString typed =
            services_.prompter.input("Enter Connection String", "Connection String", ConnectionString::masked(s));
        if (typed.isEmpty())
            return;
        s = ConnectionString::unmasked(typed, s);
    }
    handOver(s);
}

void MDIForm1::EnterConnectionString(const QString& defaultText)
{
    const QString typed =
        services_.prompter.input("Enter Connection String", "Connection String", ConnectionString::masked(defaultText));
    if (typed.isEmpty())
        return;
    handOver(ConnectionString::unmasked(typed, defaultText));
}

void MDIForm1::listRecentConnectionsIn(QMenu* menu)
{
    menu->clear();
    const std::vector<RecentConnection> recent = recentConnections();
    if (recent.empty()) {
        menu->addAction("(None)")->setEnabled(false);
        return;
    }
    int n = 0;
    for (const RecentConnection& entry : recent) {
        // A "&" in a connection string is text here, not a shortcut mark.
        // Masked too: a list kept before sslpassword counted as a secret may hold one.
        QString shown = ConnectionString::masked(entry.connectionString);
        if (shown.size() > 100)
            shown = shown.left(97) + "...";
        QAction* action = menu->addAction("&" + QString::number(++n) + " " + shown.replace('&', "&&"));
        action->setToolTip(ConnectionString::masked(entry.connectionString));
        connect(action, &QAction::triggered, this, [this, entry] { openRecentConnection(entry); });
    }
}

void MDIForm1::openRecentConnection(const RecentConnection& entry)
{
    // The password was not kept: the user types it in the string, as when it was first entered.
    if (!entry.passwordKey.isEmpty()) {
        EnterConnectionString(textToComplete(entry));
        return;
    }
    handOver(entry.connectionString);
}

void MDIForm1::handOver(const QString& connectionString)
{
    auto* grid = new FrmGrid(services_, this);
    auto* picker = new FrmTable(services_, this, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->ConnectionString = connectionString;
    picker->FormGrid = grid;
    // Listed means opened: from then on File offers the connection again.
    connect(picker, &FrmTable::listed, this, [this, connectionString](Outcome outcome) {
        if (outcome != Outcome::Done)
            return;
        try {
            rememberConnection(connectionString);
        } catch (const std::exception& e) {
            // Not worth a box in the way of the tables: the status bar says it.
            statusBar()->showMessage(describe(e), 15000);
        }
    });
    // A grid window the picker never filled is not left behind.
    const QPointer<FrmGrid> guard(grid);
    connect(picker, &QObject::destroyed, this, [guard] {
        if (guard && !guard->inWorkspace())
            guard->deleteLater();
    });
    picker->showModal();
}

void MDIForm1::showGridWindow(FrmGrid* grid)
{
    if (!grid->inWorkspace()) {
        QMdiSubWindow* sub = mdiArea_->addSubWindow(grid);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(programIcon());
        // Ctrl+F4 is the main window's (addWindowKeys); the frame's Close keeps the desktop's other keys.
        for (QAction* action : sub->systemMenu()->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0)
                action->setShortcuts(keys);
        }
        // A caption is drawn on one line: a record source typed over several
        // lines would be drawn shifted and clipped. The grid window's own
        // title keeps the text as it is.
        // Minimised, the caption is cut after a few characters: the table's
        // name goes first, so the windows can be told apart.
        const auto showCaption = [sub, grid] {
            const QString caption = oneLine(grid->windowTitle());
            const QString table = tableNameIn(caption);
            sub->setWindowTitle(sub->isMinimized() && !table.isEmpty() ? table + " - " + caption : caption);
        };
        connect(grid, &QWidget::windowTitleChanged, sub, showCaption);
        connect(sub, &QMdiSubWindow::windowStateChanged, sub, showCaption);
        showCaption();
        grid->applyDesignSize();
    }
    const bool placed = grid->parentWidget()->isVisible();
    grid->parentWidget()->show();
    grid->show();
    if (!placed) {
        // The workspace places new windows a step apart and lets them run
        // off its edge; a new window opens where the user can see it. Beside
        // a maximised window it opens maximised, and its place is the one
        // it is restored to.
        auto* sub = qobject_cast<QMdiSubWindow*>(grid->parentWidget());
        const bool maximised = sub->isMaximized();
        if (maximised)
            sub->showNormal();
        const QRect area = mdiArea_->viewport()->rect();
        QRect frame = sub->geometry();
        frame.setSize(frame.size().boundedTo(area.size()));
        frame.moveLeft(std::clamp(frame.left(), 0, area.width() - frame.width()));
        frame.moveTop(std::clamp(frame.top(), 0, area.height() - frame.height()));
        sub->setGeometry(frame);
        if (maximised)
            sub->showMaximized();
    }
    mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(grid->parentWidget()));
    updateMenuBar();
}

void MDIForm1::listWindowsIn(QMenu* menu)
{
    // What the last opening listed goes first.
    for (QAction* action : menu->actions()) {
        if (action->property("windowEntry").toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> subs = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        if (!sub->isVisible() && !sub->isMinimized())
            continue;
        if (n == 0)
            menu->addSeparator()->setProperty("windowEntry", true);
        ++n;
        // The caption as drawn; a "&" in a record source is text here, not a shortcut mark.
        QString title = sub->windowTitle();
        QAction* entry = menu->addAction("&" + QString::number(n) + " " + title.replace('&', "&&"));
        entry->setProperty("windowEntry", true);
        entry->setCheckable(true);
        entry->setChecked(sub == mdiArea_->activeSubWindow());
        const QPointer<QMdiSubWindow> target(sub);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            mdiArea_->setActiveSubWindow(target);
        });
    }
    // The SQL windows stand outside the workspace; listed here, none is lost
    // behind another window.
    QList<QWidget*> sqlWindows;
    for (FrmSQL* window : findChildren<FrmSQL*>(Qt::FindDirectChildrenOnly))
        sqlWindows << window;
    for (FrmStoredProcedure* window : findChildren<FrmStoredProcedure*>(Qt::FindDirectChildrenOnly))
        sqlWindows << window;
    for (QWidget* window : sqlWindows) {
        if (!window->isVisible())
            continue;
        if (n == 0)
            menu->addSeparator()->setProperty("windowEntry", true);
        ++n;
        QAction* entry = menu->addAction("&" + QString::number(n) + " " + window->windowTitle());
        entry->setProperty("windowEntry", true);
        const QPointer<QWidget> target(window);
        connect(entry, &QAction::triggered, this, [target] {
            if (!target)
                return;
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

QList<FrmGrid*> MDIForm1::gridWindows() const
{
    QList<FrmGrid*> grids;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (auto* grid = qobject_cast<FrmGrid*>(sub->widget()))
            grids << grid;
    }
    return grids;
}

void MDIForm1::Arrange(int mode)
{
    const QList<QMdiSubWindow*> all = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> open;
    QList<QMdiSubWindow*> minimised;
    for (QMdiSubWindow* sub : all) {
        if (!sub->isVisible())
            continue;
        (sub->isMinimized() ? minimised : open) << sub;
    }
    const QRect area = mdiArea_->viewport()->rect();
    switch (mode) {
    case vbCascade: {
        // Each window a title bar lower and to the right of the one before,
        // two thirds of the workspace in size, so each stays usable (Qt's own
        // cascade shrinks grid windows to their title bars).
        const int step = open.isEmpty() ? 0 : open.first()->height() - open.first()->contentsRect().height() + 4;
        const QSize size(std::max(area.width() * 2 / 3, 200), std::max(area.height() * 2 / 3, 150));
        int offset = 0;
        for (QMdiSubWindow* sub : open) {
            if (sub->isMaximized())
                sub->showNormal();
            if (offset + size.height() > area.height() || offset + size.width() > area.width())
                offset = 0;
            sub->setGeometry(QRect(QPoint(offset, offset), size));
            sub->raise();
            offset += std::max(step, 24);
        }
        break;
    }
    case vbTileHorizontal:
    case vbTileVertical: {
        if (open.isEmpty())
            break;
        // Horizontal tiling stacks the windows, each as wide as the workspace;
        // vertical tiling puts them side by side.
        const int n = static_cast<int>(open.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* sub = open[i];
            if (sub->isMaximized())
                sub->showNormal();
            if (mode == vbTileHorizontal) {
                const int h = area.height() / n;
                sub->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
            } else {
                const int w = area.width() / n;
                sub->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
            }
        }
        break;
    }
    case vbArrangeIcons: {
        // The icons of minimised windows, in a row along the bottom edge.
        int x = 0;
        for (QMdiSubWindow* sub : minimised) {
            const QSize size = sub->size();
            if (x > 0 && x + size.width() > area.width())
                x = 0;
            sub->move(x, area.height() - size.height());
            x += size.width();
        }
        break;
    }
    default:
        break;
    }
}

void MDIForm1::showAbout()
{
    frmAbout about(services_, this);
    about.exec();
}

} // namespace fq
