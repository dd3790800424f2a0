#pragma once

// What a read-only connection to a SQLite database refuses, natively or
// through the SQLite ODBC driver alike: SQLite's own parser decides, so no
// quoting of a name and no comment SQLite does not nest hides a change.
// Built with FORMQUILL_MARKER_EXTENSION, an extension that leaves a file.

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace fqtest {

// connectionFor gives the connection string for a database file.
inline void expectSqlitesOwnVerdictOnReadOnlySources(const std::function<QString(const QString&)>& connectionFor)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("ro.db");
    writeBytes(path, {}); // an empty file is an empty database
    {
        auto setup = fq::Connection::open(connectionFor(path));
        setup->execute("create table t (a)");
        setup->execute("insert into t values (1)");
    }
    const QString attached = folder.filePath("new.db");
    const QString marker = folder.filePath("loaded");
    qputenv("FORMQUILL_MARKER_FILE", QFile::encodeName(marker));
    const QString extension = QStringLiteral(FORMQUILL_MARKER_EXTENSION);
    auto readOnly = fq::Connection::open(connectionFor(path), fq::Access::ReadOnly);
    const QString refused[] = {
        "/* /* */ attach database '" + attached + "' as y",
        "/* /* */ pragma query_only=0",
        "/* /* */ commit",
        "/* /* */ delete from t",
        "select \"load_extension\"('" + extension + "')",
        "select [load_extension]('" + extension + "')",
        "select `load_extension`('" + extension + "')",
        "select Load_Extension('" + extension + "')",
        "select a from t where a and \"load_extension\"('" + extension + "')",
    };
    for (const QString& source : refused) {
        for (const auto& open : std::initializer_list<std::function<void()>>{[&] { readOnly->openRecordset(source); },
                                                                             [&] { readOnly->fieldsOf(source); }}) {
            const QString failure = failureOf(open);
            EXPECT_TRUE(failure.contains("would change the database") || failure.contains("was not run"))
                << source.toStdString() << ": " << failure.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(qint64(1), readOnly->openRecordset("pragma query_only").value(0).toLongLong());
    // What reads still reads: queries and reading pragmas.
    EXPECT_EQ(1, readOnly->openRecordset("select * from t").recordCount());
    EXPECT_EQ(1, readOnly->openRecordset("pragma table_info(t)").recordCount());
    EXPECT_EQ(qint64(0), readOnly->openRecordset("pragma user_version").value(0).toLongLong());
    readOnly->close();
    qunsetenv("FORMQUILL_MARKER_FILE");
    EXPECT_EQ(1, fq::Connection::open(connectionFor(path))->openRecordset("select * from t").recordCount());
}

} // namespace fqtest
