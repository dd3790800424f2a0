#pragma once

// Helpers shared by the window tests: scripted services, SQLite fixtures,
// and acting on a modal window once it shows.

#include "app/prompt/ProcessStarter.h"
#include "app/prompt/Services.h"
#include "common/ProgramFolder.h"
#include "support/RecordingStarter.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

namespace fqtest {

struct ScriptedServices {
    fq::ScriptedPrompter prompter;
    fq::RecordingStarter starter;
    fq::Services services{prompter, starter};
};

// Points the program folder elsewhere for as long as it lives.
class ProgramFolderAt {
public:
    explicit ProgramFolderAt(const QString& folder) { fq::setProgramFolderForTesting(folder); }
    ~ProgramFolderAt() { fq::setProgramFolderForTesting({}); }
    ProgramFolderAt(const ProgramFolderAt&) = delete;
    ProgramFolderAt& operator=(const ProgramFolderAt&) = delete;
};

// Points the user's configuration folder (XDG_CONFIG_HOME) at folder for as
// long as it lives, so a test never reads or writes the real one.
class ConfigFolderAt {
public:
    explicit ConfigFolderAt(const QString& folder)
        : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigFolderAt()
    {
        if (had_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ConfigFolderAt(const ConfigFolderAt&) = delete;
    ConfigFolderAt& operator=(const ConfigFolderAt&) = delete;

private:
    bool had_;
    QByteArray old_;
};

// A file's bytes; none when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes to path, making its folder; false on failure.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString demoConnectionString()
{
    return "Provider=SQLite;Data Source=" + QString(FORMQUILL_DEMO_DB);
}

// Creates a SQLite database at path and runs sql on it; false on failure.
inline bool makeDatabase(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Runs action on the first modal window of type T to show, from the event
// loop that shows it. Gives up after a few seconds so a test never hangs.
template <typename T>
void whenModalShows(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete tries;
            action(window);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            delete tries;
        }
    });
    timer->start(10);
}

} // namespace fqtest
