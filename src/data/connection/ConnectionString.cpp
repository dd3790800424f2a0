#include "data/connection/ConnectionString.h"

#include "common/Error.h"

#include <QStringList>

#include <algorithm>

namespace fq {

namespace {

const char* const SupportedProviders =
    "the providers supported are SQLite, PostgreSQL (through libpq), MariaDB or MySQL (through the MariaDB "
    "C connector), MSDASQL (ODBC, also chosen by a string "
    "with no Provider) and Microsoft.Jet.OLEDB.4.0 (through the MDBTools ODBC driver)";

// The text is shown masked: it may hold a password the parse never reached.
Error malformed(const QString& text, const QString& why)
{
    return Error("The connection string \"" + ConnectionString::masked(text) + "\" is malformed: " + why + ".");
}

bool isLoginPasswordKey(const QString& key)
{
    return key.compare("Pwd", Qt::CaseInsensitive) == 0 || key.compare("Password", Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionString::ConnectionString(const QString& text) : text_(text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool afterSecret = false;
    while (i < n) {
        const qsizetype start = i;
        const qsizetype equals = text.indexOf('=', i);
        const qsizetype semicolon = text.indexOf(';', i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A piece without "=": blank pieces are allowed, others are not.
            const qsizetype end = semicolon < 0 ? n : semicolon;
            const QString piece = text.mid(i, end - i).trimmed();
            // After a secret, the piece may be the rest of it, cut at a ";".
            if (!piece.isEmpty() && afterSecret)
                throw malformed(text, "the text after the value of " + pairs_.back().key + " is not a key=value pair");
            if (!piece.isEmpty())
                throw malformed(text, "\"" + piece + "\" is not a key=value pair");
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
        pair.start = start;
        afterSecret = isSecretKey(pair.key);
        pairs_.push_back(pair);
        ++i;  // the ";"
    }
}

namespace {

// Both tests passing means at least two characters, so the length given to mid is never negative.
QString unbraced(const QString& value)
{
    if (value.startsWith('{') && value.endsWith('}'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// The first pair with the key wins. A missing key and an empty value both give an empty string;
// has tells them apart.
QString ConnectionString::value(const QString& key) const
{
    for (const Pair& p : pairs_) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return unbraced(p.value);
    }
    return {};
}

// Repeated keys are all returned, in the order written, unlike in value.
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

// "Provider=MSDASQL;;DSN=x" gives "DSN=x": blank pieces never became pairs, so they vanish as
// well.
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

bool ConnectionString::isSecretKey(const QString& key)
{
    return isLoginPasswordKey(key) || key.compare("sslpassword", Qt::CaseInsensitive) == 0;
}

QString ConnectionString::withoutPassword() const
{
    QStringList kept;
    for (const Pair& p : pairs_) {
        if (!isSecretKey(p.key))
            kept << p.raw.trimmed();
    }
    return kept.join(';');
}

QString ConnectionString::passwordKey() const
{
    const QStringList keys = secretKeys();
    return keys.isEmpty() ? QString() : keys.first();
}

QStringList ConnectionString::secretKeys() const
{
    QStringList keys;
    for (const Pair& p : pairs_) {
        if (isSecretKey(p.key))
            keys << p.key;
    }
    return keys;
}

bool ConnectionString::leavesPasswordOut() const
{
    return std::none_of(pairs_.begin(), pairs_.end(), [](const Pair& p) { return isLoginPasswordKey(p.key); });
}

namespace {

bool opensQuote(QChar c) { return c == '"' || c == '{' || c == '\''; }

// Where a quoted or braced value opened at open closes (a doubled closing
// character stands for itself): the index of its closing character, or -1.
qsizetype closingOf(const QString& text, qsizetype open)
{
    const QChar close = text[open] == '{' ? QChar('}') : text[open];
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        if (i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

qsizetype pieceEnd(const QString& text, qsizetype from)
{
    const qsizetype semicolon = text.indexOf(';', from);
    return semicolon < 0 ? text.size() : semicolon;
}

} // namespace

// Read as the parser reads, but never failing: a value whose quote or brace
// does not close is read as plain text to its ";" (so a password after it is
// still found), except a secret's, which is masked to the end. A secret's
// plain value takes in the pieces without "=" after it: in a malformed
// string they may be the rest of a password cut at a ";". A quoted or
// braced value of another key is masked inside too.
QString ConnectionString::masked(const QString& text)
{
    QString shown;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = pieceEnd(text, i);
        const qsizetype equals = text.indexOf('=', i);
        if (equals < 0 || equals > end) {
            shown += text.mid(i, end - i);
        } else {
            const bool secret = isSecretKey(text.mid(i, equals - i).trimmed());
            qsizetype v = equals + 1;
            while (v < n && text[v] == ' ')
                ++v;
            const qsizetype close = v < n && opensQuote(text[v]) ? closingOf(text, v) : -1;
            if (close >= 0)
                end = pieceEnd(text, close + 1);
            else if (secret && v < n && opensQuote(text[v]))
                end = n;
            else if (secret) {
                for (qsizetype at = end; at < n;) {
                    const qsizetype next = pieceEnd(text, at + 1);
                    const QString piece = text.mid(at + 1, next - at - 1);
                    if (piece.contains('='))
                        break;
                    if (!piece.trimmed().isEmpty())
                        end = next;
                    at = next;
                }
            }
            // An empty value hides nothing, and shows where to type one.
            if (secret && !text.mid(equals + 1, end - equals - 1).trimmed().isEmpty())
                shown += text.mid(i, equals + 1 - i) + mask();
            else if (secret)
                shown += text.mid(i, end - i);
            else if (close >= 0)
                shown += text.mid(i, v + 1 - i) + masked(text.mid(v + 1, close - v - 1)) + text.mid(close, end - close);
            else
                shown += text.mid(i, end - i);
        }
        i = end;
        if (i < n) {
            shown += ';';
            ++i;
        }
    }
    return shown;
}

QString ConnectionString::unmasked(const QString& edited, const QString& original)
{
    if (edited == masked(original))
        return original;
    try {
        const ConnectionString given(edited);
        const ConnectionString real(original);
        const auto realPair = [&](const QString& key) -> const Pair* {
            for (const Pair& p : real.pairs_) {
                if (p.key.compare(key, Qt::CaseInsensitive) == 0)
                    return &p;
            }
            for (const Pair& p : real.pairs_) {
                if (isLoginPasswordKey(key) && isLoginPasswordKey(p.key))
                    return &p;
            }
            return nullptr;
        };
        QString result = edited;
        // From the last pair back, so the earlier pairs keep their places.
        for (auto p = given.pairs_.rbegin(); p != given.pairs_.rend(); ++p) {
            if (!isSecretKey(p->key) || unbraced(p->value) != mask())
                continue;
            const Pair* from = realPair(p->key);
            if (from == nullptr)
                continue;
            const qsizetype valueAt = p->raw.indexOf('=') + 1;
            result.replace(p->start + valueAt, p->raw.size() - valueAt, from->raw.mid(from->raw.indexOf('=') + 1));
        }
        return result;
    } catch (const Error&) {
        // Not parsed: there is no pair to put a password back into.
        return edited;
    }
}

} // namespace fq
