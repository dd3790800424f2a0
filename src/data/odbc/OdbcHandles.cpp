/*
 * Turns what a driver reports into QStrings: check throws an Error with the text diagnostics
 * collects, which must be read before another call on that handle clears its records.
 */
#include "data/odbc/OdbcHandles.h"

#include <QStringList>

#include <algorithm>

namespace fq {

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    QStringList messages;
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                            static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // length counts characters and gives the full size even when the text was cut: 1500
        // becomes 1023, leaving out the terminator.
        const QString message = fromWide(text, std::min<qsizetype>(length, std::size(text) - 1)).trimmed();
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    return messages.isEmpty() ? fallback : messages.join("\n");
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    if (!SQL_SUCCEEDED(rc))
        throw Error(diagnostics(handleType, handle, QString::fromLatin1(what) + " failed."));
}

QString infoText(SQLHDBC dbc, SQLUSMALLINT info)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, buffer, sizeof buffer, &length)))
        return {};
    // Here length is in bytes, unlike in diagnostics: with two-byte characters 20 bytes make 10,
    // and a cut answer stops at 255.
    return fromWide(buffer, std::min<qsizetype>(length / static_cast<qsizetype>(sizeof(SQLWCHAR)), std::size(buffer) - 1));
}

} // namespace fq
