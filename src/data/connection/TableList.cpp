/*
 * Collects the names of a connection's tables and turns a name into a single line and back. The
 * listing by connection string opens a read-only connection, hands it to the other overload and
 * closes it. The two line functions are inverses: whatever tableNameAsLine writes,
 * tableNameFromLine reads back unchanged.
 */
#include "data/connection/TableList.h"

#include "data/connection/Connection.h"

namespace fq {

QStringList listTables(const QString& connectionString, const std::function<void(const QString&)>& onName)
{
    auto connection = Connection::open(connectionString, Access::ReadOnly);
    const QStringList names = listTables(*connection, onName);
    connection->close();
    return names;
}

QStringList listTables(Connection& connection, const std::function<void(const QString&)>& onName)
{
    const std::vector<TableInfo> tables = connection.tables();
    // Lowered so that the two searches below match in any case, as in "Data.XLSX".
    const QString complete = connection.connectionString().toLower();
    const bool excel = complete.contains("excel") || complete.contains(".xls");
    QStringList names;
    for (const TableInfo& table : tables) {
        if (excel || table.type == "TABLE") {
            names << table.name;
            if (onName)
                onName(table.name);
        }
    }
    return names;
}

QString tableNameAsLine(const QString& name)
{
    QString line;
    line.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        default: line += c;
        }
    }
    return line;
}

QString tableNameFromLine(const QString& line)
{
    QString name;
    name.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        // A backslash that ends the line has a null next, which matches no escape, so it stays as
        // it is.
        if (line[i] != '\\' || (next != '\\' && next != 'n' && next != 'r' && next != 't')) {
            name += line[i];
            continue;
        }
        name += next == 'n' ? QChar('\n') : next == 'r' ? QChar('\r') : next == 't' ? QChar('\t') : QChar('\\');
        // Steps over the escape's second character. In a\\nb the two backslashes give one, and the
        // n after them stays a letter instead of making a line break.
        ++i;
    }
    return name;
}

} // namespace fq
