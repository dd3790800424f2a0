#pragma once

// What the writer of one file and the commit of a set share: files made
// beside a target, and the calls on them in the system's terms.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace fq::aside {

// The prefix of every name this writer gives a file beside a target, so a
// journal's files and a killed run's are told from the user's.
inline const QString AsidePrefix = QStringLiteral(".formquill-");

QByteArray systemPath(const QString& path);
QString systemMessage(int error);
bool statOf(const QString& path, struct stat& st);
bool lstatOf(const QString& path, struct stat& st);
bool exists(const QString& path);
QString randomSuffix();
// Whether name (no folder) is one this writer gives: AsidePrefix and a
// random suffix. A journal's name is not.
bool isAsideName(const QString& name);
// The path with every link resolved (realpath(3)); empty when it is not there.
QString realPath(const QString& path);

// A new file in folder that no one else can have opened: without a name
// where the file system allows it (so a killed run leaves nothing behind),
// else under a fresh name created exclusively, which never follows a link.
// Created as open(2) would, mode 0666 less the umask. Sets name to the
// file's path, or empty text for a file without one; -1 and errno on failure.
int createAside(const QString& folder, QString& name);
// Gives a file without a name the name path; fails, as link(2) does, when
// path is taken.
bool linkAnonymous(int fd, const QString& path);
void syncFolder(const QString& folder);

} // namespace fq::aside
