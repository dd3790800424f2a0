// The scanner's SQLite reading against SQLite itself: wherever SQLite
// prepares every statement of a text, one after another from each tail
// sqlite3_prepare_v2 leaves, the scanner counts as many statements, and
// where it prepares none because the text is open at its end (a string or
// a name), sqlite3_complete says no statement is complete there either.
#include "sql/Statements.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(opened, "create table t (a, b); create table u (c)", nullptr, nullptr, nullptr);
        return opened;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // SQLite ends a text at a NUL; text that is no UTF-8 would not read back.
    if (bytes.contains('\0'))
        return 0;
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return 0;
    const fq::ScannedText scanned = fq::scanSql(text, fq::sqliteReading());
    int prepared = 0;
    const char* tail = bytes.constData();
    const char* end = tail + bytes.size();
    while (tail < end) {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(database(), tail, static_cast<int>(end - tail), &statement, &next) != SQLITE_OK) {
            // SQLite cannot say how many; a string left open it can say
            // through sqlite3_complete, which reads quotes as the tokenizer does.
            // (sqlite3_complete knows no parameters, and takes an open
            // comment as incomplete.)
            const bool comparable = !text.contains(QRegularExpression("[/$@:#]"))
                && !text.contains(QLatin1String("trigger"), Qt::CaseInsensitive);
            if (comparable && scanned.unclosed && sqlite3_complete(bytes.constData()) != 0)
                std::abort();
            return 0;
        }
        if (statement == nullptr)
            break;
        sqlite3_finalize(statement);
        ++prepared;
        tail = next;
    }
    if (static_cast<int>(scanned.statements.size()) != prepared)
        std::abort();
    return 0;
}
