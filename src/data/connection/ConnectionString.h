#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace fq {

// A connection string: key=value pairs separated by ";". Keys ignore case;
// a value in double quotes or braces may hold ";". Raises fq::Error on an
// unbalanced quote or brace.
class ConnectionString {
public:
    enum class Backend { Sqlite, Odbc, Jet, Postgres, Mariadb };

    explicit ConnectionString(const QString& text);

    // The value of key, without its quotes; empty when absent.
    QString value(const QString& key) const;
    bool has(const QString& key) const;

    // Every pair in order, keys as written and values as value() gives them.
    std::vector<std::pair<QString, QString>> keyValues() const;

    // Which backend the Provider key chooses; raises fq::Error for a provider
    // this program does not support.
    Backend backend() const;

    // The string as given, less its Provider pair: what ODBC is handed.
    QString withoutProvider() const;

    // The database file the string names, as written: Data Source for
    // SQLite and Access, DBQ or Database through ODBC; empty when it names
    // none (always for PostgreSQL and MariaDB, whose database is on a server). Through ODBC a server's database name comes back as well: only
    // the file system tells it from a file. Raises as backend() does.
    QString databaseFile() const;

    // The string less every password pair (Pwd, Password, in any case), the
    // other pairs as written: what may be kept on disk or shown.
    QString withoutPassword() const;
    // The key of the first password pair as written ("PWD"); empty when none.
    QString passwordKey() const;

    const QString& text() const { return text_; }

    // Whether a key names a password (Pwd, Password, in any case).
    static bool isPasswordKey(const QString& key);

private:
    struct Pair {
        QString key;
        QString value;
        QString raw;  // the pair as written
    };
    QString text_;
    std::vector<Pair> pairs_;
};

} // namespace fq
