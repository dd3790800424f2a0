#pragma once

#include <QString>

#include <vector>

namespace fq {

// The connections last opened, kept in the configuration file beside the
// template folder (configurationFilePath()), so the File menu can offer
// them again. A password is never kept: its pair is taken out of the string
// before it is written, and only the key it had is remembered.
struct RecentConnection {
    QString connectionString;  // without its password
    QString passwordKey;       // the password's key as written ("PWD"); empty when it had none
};

inline constexpr int MaxRecentConnections = 8;

// Most recent first, at most MaxRecentConnections. A file that cannot be
// read gives an empty list.
std::vector<RecentConnection> recentConnections();

// Puts the connection first, once, dropping the oldest past the limit. A
// string that does not parse is not kept: nothing could tell its password
// apart. Raises fq::Error when the file cannot be written.
void rememberConnection(const QString& connectionString);

// The text an entry is opened with: where a password was taken out, its
// key and "=" at the end, for the user to type the password after.
QString textToComplete(const RecentConnection& entry);

} // namespace fq
