#include "app/RunDesktop.h"

#include "app/forms/MDIForm1.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/prompt/ProcessStarter.h"
#include "app/forms/ProgramArt.h"
#include "app/prompt/QtPrompter.h"
#include "app/StopSignals.h"
#include "app/forms/frmSplash.h"
#include "common/Encoding.h"
#include "common/Job.h"
#include "common/Version.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fq {

int runDesktop(int argc, char** argv, const QString& databaseFile)
{
    QApplication app(argc, argv);
    useCNumericLocale();
    QApplication::setApplicationName(ApplicationTitle);
    // Wayland names a window's program by this: the desktop entry's name.
    QGuiApplication::setDesktopFileName(AppId);
    QApplication::setWindowIcon(programIcon());
    // The program ends only through the exit confirmation.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompter prompter;
    DesktopStarter starter;
    const Services services{prompter, starter};

    std::unique_ptr<MDIForm1> mainWindow;
    auto* splash = new frmSplash;
    QObject::connect(splash, &frmSplash::splashEnded, &app, [&] {
        splash->deleteLater();
        mainWindow = std::make_unique<MDIForm1>(services);
        if (!databaseFile.isEmpty())
            mainWindow->openOnFirstActivation("Provider=SQLite;Data Source=" + connectionStringValue(databaseFile));
        // exit(), not quit(): quit() asks the windows to close, and a window
        // may refuse, leaving the program running with no window at all.
        QObject::connect(mainWindow.get(), &MDIForm1::programEnded, &app, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        mainWindow->showMaximized();
        // Ask for the focus: without a window manager nothing else activates it.
        mainWindow->activateWindow();
    });
    // Ending the session passes through the same confirmation.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&](QSessionManager& manager) {
        if (!mainWindow || !manager.allowsInteraction())
            return;
        // Asked once: on Yes the main window closes without asking again.
        if (mainWindow->confirmAndEnd()) {
            manager.release();
        } else {
            manager.cancel();
        }
    });
    // A log-out or kill (SIGTERM) ends the program as Exit does, without the
    // question: work stopped, its temporary files removed.
    const StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&] {
        if (mainWindow)
            mainWindow->endProgram();
        else
            QCoreApplication::exit(0);
    });
    splash->show();
    int code = QApplication::exec();
    // Ended by a signal: the exit status says which, as a shell expects.
    if (stopSignals.received() != 0)
        code = 128 + stopSignals.received();
    // Closing the windows asks their work to stop; it stops between rows or
    // lines. Work that does not stop in time (a server that does not answer)
    // must not keep the process alive, nor run on while it tears down.
    mainWindow.reset();
    if (!Job::waitForAll(5000)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace fq
