#pragma once

#include "data/Field.h"

#include <QString>

namespace fq {

struct AdoTypeInfo {
    int type;
    qint64 definedSize;
};

// From a SQLite column's declared type; the first matching rule wins.
AdoTypeInfo adoTypeForSqliteDeclaration(const QString& declaredType);

// For a column without a declared type: from the SQLite storage class
// (SQLITE_INTEGER, ...) of its value in the first row; 0 when there is none.
AdoTypeInfo adoTypeForSqliteStorageClass(int storageClass);

// From an ODBC SQL type code and column size.
AdoTypeInfo adoTypeForOdbc(int sqlType, qint64 columnSize);

// Whether an ADO type code is one of the date and time types, or one of
// the number types (bool included).
bool isDateType(int adoType);
bool isNumericType(int adoType);
// A decimal or money type, whose values may come as the database's exact text.
bool isDecimalType(int adoType);

} // namespace fq
