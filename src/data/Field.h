#pragma once

#include <QString>
#include <QVariant>

namespace fq {

// ADO's type codes, by ADO's own names.
enum AdoType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adDBFileTime = 137,
    adPropVariant = 138,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// What the program reads of a recordset field.
struct Field {
    QString name;
    int type = adVarWChar;
    qint64 definedSize = 255;
    // Its text values are a number's exact digits whatever its type says
    // (PostgreSQL's money, a double on both its paths), shown with the
    // regional decimal separator as a decimal's are.
    bool numberText = false;
};

// A cell value: a null QVariant, qint64, double, QString or QByteArray.
// Null is distinct from empty text.
using Value = QVariant;

} // namespace fq
