#include "app/RunDesktop.h"

#include "app/forms/MDIForm1.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/prompt/ProcessStarter.h"
#include "app/forms/ProgramArt.h"
#include "app/prompt/QtPrompter.h"
#include "app/StopSignals.h"
#include "app/forms/frmSplash.h"
#include "common/Encoding.h"
#include "common/EndingSignal.h"
#include "common/Job.h"
#include "common/Version.h"

#include <QApplication>
#include <QSessionManager>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace fq {

namespace {

// Why the windows cannot have a display, told before Qt tries one; empty
// when they may. A platform other than the X and Wayland ones (offscreen,
// vnc) needs no display variable.
QString missingDisplay()
{
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(';', Qt::SkipEmptyParts);
    const bool windowSystem = platforms.isEmpty()
        || std::all_of(platforms.begin(), platforms.end(),
                       [](const QString& name) { return name.startsWith("xcb") || name.startsWith("wayland"); });
    if (windowSystem && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    return {};
}

// While the application object starts its platform: Qt's own words about
// the platform are held back, and its end when none can start (qFatal,
// then abort) becomes the program's message and exit 1.
QString displayHint;
QStringList heldPlatformWords;
QtMessageHandler earlierHandler = nullptr;

[[noreturn]] void sayNoDisplay(const QString& why)
{
    const QByteArray text =
        ("formquill: the windows need a display (" + why + "). " + displayHint + "\n").toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void whileThePlatformStarts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // The platform's first words say why ("could not connect to display :9").
        sayNoDisplay(heldPlatformWords.isEmpty() ? message.section('\n', 0, 0) : heldPlatformWords.front());
    }
    if (context.category != nullptr && QByteArray(context.category).startsWith("qt.qpa")) {
        heldPlatformWords << message;
        return;
    }
    earlierHandler(type, context, message);
}

// Catches the platform's failure while it lives; the words it held back
// go on to the earlier handler once the platform has started.
class PlatformStart {
public:
    explicit PlatformStart(const QString& hint)
    {
        displayHint = hint;
        earlierHandler = qInstallMessageHandler(whileThePlatformStarts);
    }
    ~PlatformStart()
    {
        qInstallMessageHandler(earlierHandler);
        for (const QString& words : std::as_const(heldPlatformWords))
            qWarning().noquote() << words;
        heldPlatformWords.clear();
    }
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;
};

} // namespace

int runDesktop(int argc, char** argv, const QString& databaseFile, const QString& withoutDisplay)
{
    if (const QString missing = missingDisplay(); !missing.isEmpty()) {
        displayHint = withoutDisplay;
        sayNoDisplay(missing);
    }
    std::optional<PlatformStart> platformStart(std::in_place, withoutDisplay);
    QApplication app(argc, argv);
    platformStart.reset();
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
        if (stopSignals.received() != 0)
            endBySignal(stopSignals.received());
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace fq
