/*
 * Lists table names from a connection's schema; the overload taking a string opens a read-only
 * connection, passes it to the other overload, which filters the rows, and closes it.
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
    const QString complete = connection.connectionString().toLower();
    // The string was lowercased above, so Book.XLSX matches ".xls" as well.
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

} // namespace fq
