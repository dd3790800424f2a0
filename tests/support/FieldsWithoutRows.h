#pragma once

// Connection::fieldsOf, checked alike on every backend: the fields of a
// record source without reading its rows.

#include "data/TypeCodes.h"
#include "data/connection/Connection.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace fqtest {

// A record source that never ends, whose one field is i: only a reader of
// no rows gets past it. On a server, where a driver may read a result
// whole before its first row, its rows come slowly, so a reader of them
// never ends rather than filling the machine's memory.
struct EndlessSource {
    QString endless = "with recursive n(i) as (select 1 union all select i + 1 from n) select i from n";
    // The same, cut to three rows.
    QString bounded = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) select i from n";
};

inline EndlessSource postgresEndlessSource()
{
    return {"with recursive n(i) as (select 1 union all select i + 1 from n"
            " where length(pg_sleep(0.001)::text) = 0) select i from n",
            EndlessSource().bounded};
}

// MariaDB ends a recursion after 1000 rounds (max_recursive_iterations): a
// sequence stands in for it.
inline EndlessSource mariadbEndlessSource()
{
    return {"select seq as i from seq_1_to_18446744073709551615 where sleep(0.001) = 0",
            "select seq as i from seq_1_to_3"};
}

// fieldsOf on an endless record source returns, with the field a
// recordset on the same source cut to three rows has; on each of sources
// it gives the fields a recordset has, name, type and size.
inline void expectFieldsWithoutRows(const QString& connectionString, const QStringList& sources = {},
                                    const EndlessSource& source = {})
{
    auto connection = fq::Connection::open(connectionString, fq::Access::ReadOnly);
    const std::vector<fq::Field> fields = connection->fieldsOf(source.endless);
    ASSERT_EQ(1u, fields.size());
    EXPECT_EQ("i", fields[0].name);
    EXPECT_TRUE(fq::isNumericType(fields[0].type)) << fields[0].type;
    fq::Recordset bounded = connection->openRecordset(source.bounded);
    bounded.waitForFetch();
    ASSERT_EQ(1, bounded.fieldCount());
    EXPECT_EQ(bounded.field(0).type, fields[0].type);
    EXPECT_EQ(bounded.field(0).definedSize, fields[0].definedSize);
    bounded.close();
    for (const QString& other : sources) {
        const std::vector<fq::Field> described = connection->fieldsOf(other);
        fq::Recordset rows = connection->openRecordset(other);
        rows.waitForFetch();
        ASSERT_EQ(rows.fieldCount(), static_cast<int>(described.size())) << other.toStdString();
        for (int f = 0; f < rows.fieldCount(); ++f) {
            EXPECT_EQ(rows.field(f).name, described[f].name) << other.toStdString();
            EXPECT_EQ(rows.field(f).type, described[f].type) << other.toStdString() << ": " << f;
            EXPECT_EQ(rows.field(f).definedSize, described[f].definedSize) << other.toStdString() << ": " << f;
        }
        rows.close();
    }
    // A statement of no columns gives none, and what the connection refuses
    // to open it refuses to describe.
    EXPECT_THROW(connection->fieldsOf("delete from no_such_table_here"), fq::Error);
    EXPECT_THROW(connection->fieldsOf("select 1; select 2"), fq::Error);
}

} // namespace fqtest
