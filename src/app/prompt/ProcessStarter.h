#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace fq {

// Every program the windows start (browser, file opener, system information)
// starts through one injected starter, so tests record and start nothing.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // Whether the desktop has a program that opens addresses.
    virtual bool hasUrlOpener() const = 0;
    // Opens an address in the default browser and returns at once. done runs
    // later, on this thread, with false when the opener could not start or
    // reported a failure. Some openers wait until the browser closes, so the
    // window never waits for one.
    virtual void openUrl(const QString& address, std::function<void(bool opened)> done) = 0;
    // Opens a file in the desktop's program for it and returns at once; done
    // runs later, on this thread, with false when the opener could not start
    // or reported a failure (as xdg-open does when no program takes the file).
    virtual void openFile(const QString& path, std::function<void(bool opened)> done) = 0;
    // The full path of a program on PATH; empty when there is none.
    virtual QString findProgram(const QString& name) const = 0;
    // Starts a program detached, arguments passed as they are (no shell).
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The desktop's own opener (xdg-open), for addresses and files alike, and QProcess.
class DesktopStarter : public ProcessStarter {
public:
    // urlOpener: the program that opens addresses, a name on PATH or a path.
    explicit DesktopStarter(QString urlOpener = "xdg-open") : urlOpener_(std::move(urlOpener)) {}

    bool hasUrlOpener() const override;
    void openUrl(const QString& address, std::function<void(bool opened)> done) override;
    void openFile(const QString& path, std::function<void(bool opened)> done) override;
    QString findProgram(const QString& name) const override;
    bool startDetached(const QString& program, const QStringList& arguments) override;

private:
    // Runs the opener on one argument; done hears how it ended.
    void runOpener(const QString& argument, std::function<void(bool opened)> done);

    QString urlOpener_;
};

} // namespace fq
