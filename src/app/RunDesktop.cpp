#include "app/RunDesktop.h"

#include "app/forms/MDIForm1.h"
#include "app/prompt/ProcessStarter.h"
#include "app/forms/ProgramArt.h"
#include "app/prompt/QtPrompter.h"
#include "app/forms/frmSplash.h"

#include <QApplication>
#include <QSessionManager>

#include <memory>

namespace fq {

int runDesktop(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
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
        QObject::connect(mainWindow.get(), &MDIForm1::programEnded, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        mainWindow->showMaximized();
        // Ask for the focus: without a window manager nothing else activates it.
        mainWindow->activateWindow();
    });
    // Ending the session passes through the same confirmation.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&](QSessionManager& manager) {
        if (!mainWindow || !manager.allowsInteraction())
            return;
        if (mainWindow->confirmExit()) {
            manager.release();
            QApplication::quit();
        } else {
            manager.cancel();
        }
    });
    splash->show();
    const int code = QApplication::exec();
    mainWindow.reset();
    return code;
}

} // namespace fq
