/*
 * Keeps a most-recent-first list of connection strings in an INI settings array and turns an entry
 * back into editable text. Remembering a connection parses it to split off the password, reads the
 * stored list through the same reader callers use, then rewrites the whole array. No list is
 * cached between calls, so each call goes back to the settings.
 */
#include "app/RecentConnections.h"

#include "app/TemplateFolderSetting.h"
#include "common/Error.h"
#include "data/connection/ConnectionString.h"

#include <QSettings>

#include <algorithm>

namespace fq {

namespace {

const char* const ListKey = "recentConnections";
const char* const ConnectionKey = "connection";
const char* const PasswordKeyKey = "passwordKey";

} // namespace

std::vector<RecentConnection> recentConnections()
{
    QSettings settings(configurationFilePath(), QSettings::IniFormat);
    std::vector<RecentConnection> list;
    const int size = settings.beginReadArray(ListKey);
    // Blank entries are skipped without counting towards the limit, so a later usable one can
    // still fill the place.
    for (int i = 0; i < size && list.size() < std::size_t(MaxRecentConnections); ++i) {
        settings.setArrayIndex(i);
        RecentConnection entry{settings.value(ConnectionKey).toString(), settings.value(PasswordKeyKey).toString()};
        if (!entry.connectionString.trimmed().isEmpty())
            list.push_back(entry);
    }
    settings.endArray();
    return list;
}

void rememberConnection(const QString& connectionString)
{
    RecentConnection entry;
    try {
        const ConnectionString parsed(connectionString);
        entry = {parsed.withoutPassword(), parsed.passwordKey()};
    } catch (const Error&) {
        // Not parsed, so no password could be taken out of it: not kept.
        return;
    }
    if (entry.connectionString.trimmed().isEmpty())
        return;
    std::vector<RecentConnection> list = recentConnections();
    // The match is exact and ignores the password key: strings differing only in case stay
    // separate, while a changed key replaces the old one.
    std::erase_if(list, [&](const RecentConnection& old) { return old.connectionString == entry.connectionString; });
    list.insert(list.begin(), entry);
    if (list.size() > std::size_t(MaxRecentConnections))
        list.resize(MaxRecentConnections);

    QSettings settings(configurationFilePath(), QSettings::IniFormat);
    // Clears the old array first, since an entry without a password key writes none and would
    // otherwise inherit the one stored at its index.
    settings.remove(ListKey);
    settings.beginWriteArray(ListKey, static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(ConnectionKey, list[i].connectionString);
        if (!list[i].passwordKey.isEmpty())
            settings.setValue(PasswordKeyKey, list[i].passwordKey);
    }
    settings.endArray();
    // Forces the write now, so that status() reports its failure.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error("The recent connections could not be saved in " + settings.fileName() + ".");
}

QString textToComplete(const RecentConnection& entry)
{
    if (entry.passwordKey.isEmpty())
        return entry.connectionString;
    QString text = entry.connectionString.trimmed();
    // With key PWD, "DSN=x" becomes "DSN=x;PWD=", and "DSN=x;" gets no second semicolon.
    if (!text.isEmpty() && !text.endsWith(';'))
        text += ';';
    return text + entry.passwordKey + "=";
}

} // namespace fq
