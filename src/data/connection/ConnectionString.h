#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace fq {

// A connection string: key=value pairs separated by ";". Keys ignore case
// and the blanks around them; a value in double quotes or braces may hold
// ";". Raises fq::Error on an unbalanced quote or brace, and on a key given
// twice (which two readers could read as two databases).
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

    // The string less every pair that holds a secret (isSecretKey), the
    // other pairs as written: what may be kept on disk.
    QString withoutPassword() const;
    // The key of the first pair that holds a secret, as written ("PWD");
    // empty when none.
    QString passwordKey() const;
    // The keys of every pair that holds a secret, as written, in order.
    QStringList secretKeys() const;
    // Whether the string leaves the login's password out: it has no Pwd or
    // Password pair. An empty value is a password given, and empty.
    bool leavesPasswordOut() const;

    const QString& text() const { return text_; }

    // The one list of the keys whose value is a secret, in any case: Pwd
    // and Password (libpq's password too), and libpq's sslpassword.
    static bool isSecretKey(const QString& key);
    // How a secret's value is shown.
    static QString mask() { return QStringLiteral("****"); }
    // Any text, as a connection string is shown: every secret's value reads
    // mask(). Works on text that does not parse too (see the .cpp).
    static QString masked(const QString& text);
    // What the user's edit of masked(original) stands for: original when
    // unchanged; otherwise edited, each secret's value that is exactly the
    // mask taken from original's pair of that key.
    static QString unmasked(const QString& edited, const QString& original);

private:
    struct Pair {
        QString key;
        QString value;
        QString raw;  // the pair as written
        qsizetype start = 0; // where raw begins in the text
    };
    QString text_;
    std::vector<Pair> pairs_;
};

} // namespace fq
