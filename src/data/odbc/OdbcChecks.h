#pragma once

#include <QString>

#include <initializer_list>

namespace fq {

class ConnectionString;

// Checks made on a connection string before it goes to SQLDriverConnect,
// for what unixODBC or a driver would crash on or silently get wrong. Each
// raises fq::Error with a message naming the key at fault.

// Lengths: the Driver and DSN names, every value, and the whole string.
void checkOdbcLengths(const ConnectionString& odbcConnectionString);

// The SQLite ODBC driver creates a missing database file, empty; a missing
// file is reported instead, as the native SQLite path does. The driver is
// the string's Driver or, failing that, the one its DSN names in odbc.ini.
void checkSqliteOdbcDatabase(const ConnectionString& odbcConnectionString);

// The SQLite ODBC driver waits up to 100 s for a lock unless told: a
// string for it that sets no Timeout (nor its DSN) gets the native
// backend's wait. Any other string comes back as it is.
QString withSqliteBusyTimeout(const QString& odbcConnectionString);

// A key of a section of odbc.ini or odbcinst.ini, as unixODBC finds it
// (the user's file, then the system's); empty when there is none.
QString odbcIniSetting(const QString& section, const char* key, const char* file);

// The driver a string connects through: its Driver or, failing that, the
// one its DSN names in odbc.ini; empty when it names neither.
QString odbcDriverOf(const ConnectionString& parsed);
// Whether that driver, or the library its section of odbcinst.ini names,
// contains one of the words (case ignored).
bool odbcDriverNamed(const ConnectionString& parsed, std::initializer_list<const char*> words);
// Whether the string, its DSN's section of odbc.ini or (with driver) the
// driver's section of odbcinst.ini sets one of the keys: the user's choice,
// which an option the program adds must not override.
bool odbcKeySet(const ConnectionString& parsed, std::initializer_list<const char*> keys, bool driverSection = false);
// The string with keys ("Key=value;...") after it.
QString withOdbcKeys(const QString& odbcConnectionString, const QString& keys);

// Both of the above, on the string openOdbc is handed.
void checkBeforeOdbcConnect(const QString& odbcConnectionString);

} // namespace fq
