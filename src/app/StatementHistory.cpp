/*
 * Keeps a list of past statements for each connection in the configuration file and reads it back.
 * Both lookup and saving first turn the connection string into a key without its password, and a
 * string that yields no key has no history. Saving reads the whole list, changes one connection's
 * entry in memory, moves it to the front and writes the whole list again. A statement that may
 * hold a password is turned away before the settings are opened.
 */
#include "app/StatementHistory.h"

#include "app/TemplateFolderSetting.h"
#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "sql/Statements.h"

#include <QSettings>

#include <algorithm>
#include <optional>
#include <vector>

namespace fq {

namespace {

const char* const ListKey = "statementHistory";
const char* const ConnectionKey = "connection";
const char* const StatementsKey = "statements";

// One element of the saved array; its statements run from oldest to newest, so the last is the one
// a repeat is compared with.
struct Entry {
    QString connection;
    QStringList statements;
};

// The connection as the file knows it; none for a string that does not
// parse, since nothing could tell its password apart.
std::optional<QString> keyOf(const QString& connectionString)
{
    try {
        const QString key = ConnectionString(connectionString).withoutPassword();
        // A blank key could not tell one connection from another, and readEntries skips entries
        // whose connection is empty.
        if (key.trimmed().isEmpty())
            return std::nullopt;
        return key;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::vector<Entry> readEntries(QSettings& settings)
{
    std::vector<Entry> entries;
    const int size = settings.beginReadArray(ListKey);
    // The limit counts entries kept, not indexes read, so skipped ones take no place.
    for (int i = 0; i < size && entries.size() < std::size_t(MaxConnectionsWithHistory); ++i) {
        settings.setArrayIndex(i);
        Entry entry{settings.value(ConnectionKey).toString(), settings.value(StatementsKey).toStringList()};
        if (!entry.connection.isEmpty())
            entries.push_back(entry);
    }
    settings.endArray();
    return entries;
}

} // namespace

bool statementMayHoldPassword(const QString& statement, const QString& connectionString)
{
    try {
        for (const auto& [key, value] : ConnectionString(connectionString).keyValues()) {
            // An empty value must be passed over: every string contains the empty string, so every
            // statement would be refused.
            if (ConnectionString::isSecretKey(key) && !value.isEmpty() && statement.contains(value))
                return true;
        }
    } catch (const Error&) {
        // A string that does not parse is never a key of the history either.
    }
    // Read as every database would, so that no reading hides the word.
    for (const SqlReading& reading : everyReading()) {
        for (const ScannedStatement& scanned : scanSql(statement, reading).statements) {
            for (const QString& word : scanned.words) {
                if (word == "password" || word == "identified")
                    return true;
            }
        }
    }
    return false;
}

QStringList statementHistory(const QString& connectionString)
{
    const std::optional<QString> key = keyOf(connectionString);
    if (!key)
        return {};
    QSettings settings(configurationFilePath(), QSettings::IniFormat);
    for (const Entry& entry : readEntries(settings)) {
        // The limit is applied on reading too: of 250 statements in the file, mid(50) gives the
        // newest 200.
        if (entry.connection == *key)
            return entry.statements.mid(std::max<qsizetype>(0, entry.statements.size() - MaxStatementsPerConnection));
    }
    return {};
}

bool rememberStatement(const QString& connectionString, const QString& statement)
{
    const std::optional<QString> key = keyOf(connectionString);
    // The length is tested before the password check, so an overlong text is not scanned once for
    // every reading.
    if (!key || statement.trimmed().isEmpty() || statement.size() > MaxKeptStatementLength
        || statementMayHoldPassword(statement, connectionString))
        return false;
    QSettings settings(configurationFilePath(), QSettings::IniFormat);
    std::vector<Entry> entries = readEntries(settings);
    Entry entry{*key, {}};
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.connection == *key; });
    if (found != entries.end()) {
        // Copied before the erase, which invalidates the iterator.
        entry = *found;
        entries.erase(found);
    }
    if (!entry.statements.isEmpty() && entry.statements.last() == statement)
        return true;
    entry.statements << statement;
    if (entry.statements.size() > MaxStatementsPerConnection)
        entry.statements = entry.statements.mid(entry.statements.size() - MaxStatementsPerConnection);
    // The connection used last first, so the oldest go past the limit.
    entries.insert(entries.begin(), entry);
    if (entries.size() > std::size_t(MaxConnectionsWithHistory))
        entries.resize(MaxConnectionsWithHistory);

    // Clears the old array first, so that no element past the new size stays in the file.
    settings.remove(ListKey);
    settings.beginWriteArray(ListKey, static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(ConnectionKey, entries[i].connection);
        settings.setValue(StatementsKey, entries[i].statements);
    }
    settings.endArray();
    // Writes now rather than when settings is destroyed, so that status() can report a failed
    // write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error("The statement history could not be saved in " + settings.fileName() + ".");
    return true;
}

} // namespace fq
