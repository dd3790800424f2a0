#pragma once

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace fqtest {

// Creates a SQLite database file at path and runs sql on it, straight through
// the C API: Connection::open refuses a missing file, so a fixture is made first.
inline void makeSqliteFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + message);
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("cannot fill " + path.toStdString() + ": " + message);
    }
    sqlite3_close(db);
}

inline QString sqliteConnection(const QString& path) { return "Provider=SQLite;Data Source=" + path; }

// The same file through unixODBC and the SQLite3 ODBC driver.
inline QString odbcConnection(const QString& path) { return "Driver=SQLite3;Database=" + path; }

inline QString demoConnection() { return sqliteConnection(QStringLiteral(FORMQUILL_DEMO_DB)); }

} // namespace fqtest
