#include "data/connection/ConnectionString.h"

#include "common/Error.h"

#include <QStringList>

namespace fq {

namespace {

const char* const SupportedProviders =
    "the providers supported are SQLite, PostgreSQL (through libpq), MariaDB or MySQL (through the MariaDB "
    "C connector), MSDASQL (ODBC, also chosen by a string "
    "with no Provider) and Microsoft.Jet.OLEDB.4.0 (through the MDBTools ODBC driver)";

Error malformed(const QString& text, const QString& why)
{
    return Error("The connection string \"" + text + "\" is malformed: " + why + ".");
}

} // namespace

ConnectionString::ConnectionString(const QString& text) : text_(text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        const qsizetype equals = text.indexOf('=', i);
        const qsizetype semicolon = text.indexOf(';', i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A piece without "=": blank pieces are allowed, others are not.
            const qsizetype end = semicolon < 0 ? n : semicolon;
            if (!text.mid(i, end - i).trimmed().isEmpty())
                throw malformed(text, "\"" + text.mid(i, end - i).trimmed() + "\" is not a key=value pair");
            i = end + 1;
            continue;
        }
        Pair pair;
        pair.key = text.mid(i, equals - i).trimmed();
        if (pair.key.isEmpty())
            throw malformed(text, "a value has no key");
        i = equals + 1;
        while (i < n && text[i] == ' ')
            ++i;
        if (i < n && (text[i] == '"' || text[i] == '{' || text[i] == '\'')) {
            const QChar open = text[i];
            const QChar close = open == '{' ? QChar('}') : open;
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == close) {
                    // A doubled closing character stands for itself.
                    if (i + 1 < n && text[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                throw malformed(text, QString("the value of ") + pair.key + " has no closing " + close);
            while (i < n && text[i] == ' ')
                ++i;
            if (i < n && text[i] != ';')
                throw malformed(text, "text follows the quoted value of " + pair.key);
            pair.value = open == '{' ? "{" + value + "}" : value;
        } else {
            const qsizetype end = text.indexOf(';', i);
            pair.value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            // Braces inside a plain value are literal, but only in pairs.
            if (pair.value.count('{') != pair.value.count('}'))
                throw malformed(text, "the value of " + pair.key + " has an unbalanced brace");
            i = end < 0 ? n : end;
        }
        pair.raw = text.mid(start, i - start);
        // Readers differ on which of two values they take (this one the
        // first, a driver perhaps the last), so a string read two ways is
        // read no way at all.
        for (const Pair& earlier : pairs_) {
            if (earlier.key.compare(pair.key, Qt::CaseInsensitive) == 0)
                throw Error("The connection string gives the key " + pair.key + " twice (as \""
                            + earlier.raw.trimmed().section('=', 0, 0) + "\" and \""
                            + pair.raw.trimmed().section('=', 0, 0) + "\"): give it once.");
        }
        pairs_.push_back(pair);
        ++i;  // the ";"
    }
}

namespace {

QString unbraced(const QString& value)
{
    if (value.startsWith('{') && value.endsWith('}'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString ConnectionString::value(const QString& key) const
{
    for (const Pair& p : pairs_) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return unbraced(p.value);
    }
    return {};
}

std::vector<std::pair<QString, QString>> ConnectionString::keyValues() const
{
    std::vector<std::pair<QString, QString>> all;
    for (const Pair& p : pairs_)
        all.emplace_back(p.key, unbraced(p.value));
    return all;
}

bool ConnectionString::has(const QString& key) const
{
    for (const Pair& p : pairs_) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ConnectionString::Backend ConnectionString::backend() const
{
    if (!has("Provider"))
        return Backend::Odbc;
    const QString provider = value("Provider").trimmed();
    if (provider.compare("SQLite", Qt::CaseInsensitive) == 0)
        return Backend::Sqlite;
    if (provider.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        return Backend::Postgres;
    if (provider.compare("MariaDB", Qt::CaseInsensitive) == 0 || provider.compare("MySQL", Qt::CaseInsensitive) == 0)
        return Backend::Mariadb;
    if (provider.startsWith("MSDASQL", Qt::CaseInsensitive))
        return Backend::Odbc;
    if (provider.startsWith("Microsoft.Jet.OLEDB", Qt::CaseInsensitive))
        return Backend::Jet;
    throw Error("Provider \"" + provider + "\" is not supported: " + SupportedProviders + ".");
}

QString ConnectionString::withoutProvider() const
{
    QStringList kept;
    for (const Pair& p : pairs_) {
        if (p.key.compare("Provider", Qt::CaseInsensitive) != 0)
            kept << p.raw.trimmed();
    }
    return kept.join(';');
}

QString ConnectionString::databaseFile() const
{
    const Backend chosen = backend();
    if (chosen == Backend::Postgres || chosen == Backend::Mariadb)
        return {};
    if (chosen != Backend::Odbc)
        return value("Data Source");
    return has("DBQ") ? value("DBQ") : value("Database");
}

bool ConnectionString::isPasswordKey(const QString& key)
{
    return key.compare("Pwd", Qt::CaseInsensitive) == 0 || key.compare("Password", Qt::CaseInsensitive) == 0;
}

QString ConnectionString::withoutPassword() const
{
    QStringList kept;
    for (const Pair& p : pairs_) {
        if (!isPasswordKey(p.key))
            kept << p.raw.trimmed();
    }
    return kept.join(';');
}

QString ConnectionString::passwordKey() const
{
    for (const Pair& p : pairs_) {
        if (isPasswordKey(p.key))
            return p.key;
    }
    return {};
}

} // namespace fq
