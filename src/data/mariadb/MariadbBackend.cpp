/*
 * Implements Connection for a MariaDB server on top of the client library's C API. openMariadb
 * connects a MariadbSession and wraps it in a MariadbConnection, whose methods fetch the session
 * through live() or writable() and hold its lock while they send a statement and take its result.
 * Record sources are streamed row by row, while statements with parameters go through Prepared and
 * have their rows stored whole. On a read-only connection, statements are checked before they are
 * sent, then run in a read-only transaction. Cancelling stays outside the session lock, because
 * the statement to be stopped may be holding it.
 */
#include "data/mariadb/MariadbBackend.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/LeftOutPassword.h"
#include "data/mariadb/MariadbCursor.h"
#include "data/mariadb/MariadbNames.h"
#include "data/mariadb/MariadbSession.h"
#include "sql/Statements.h"

#include <mysql.h>

#include <mutex>
#include <utility>
#include <vector>
#include <optional>

namespace fq {

namespace {

// The session's reading: its sql_mode decides whether a backslash escapes
// and what "" holds. Asked each time, the lock held: a statement may change it.
SqlReading sessionReading(MariadbSession& session)
{
    QString mode;
    if (mysql_query(session.connection, "select @@session.sql_mode") != 0)
        throw Error(session.message());
    if (MYSQL_RES* result = mysql_store_result(session.connection)) {
        if (MYSQL_ROW row = mysql_fetch_row(result); row != nullptr && row[0] != nullptr)
            mode = QString::fromUtf8(row[0]);
        mysql_free_result(result);
    }
    return mariadbReading(mode);
}

// Shares ownership of the session: close() drops only this object's reference, and a method or
// cancel still at work keeps the session alive through its own.
class MariadbConnection : public Connection {
public:
    MariadbConnection(QString readBack, std::shared_ptr<MariadbSession> session)
        : connectionString_(std::move(readBack)), session_(std::move(session))
    {
    }

    QString connectionString() const override { return connectionString_; }
    QString dbmsName() const override { return "MariaDB"; }
    SqlReading sqlReading() override
    {
        auto session = live();
        auto lock = session->acquire();
        return sessionReading(*session);
    }

    qint64 execute(const QString& statement) override
    {
        auto session = live();
        auto lock = session->acquire();
        // The flag is tested first, so a writable connection is spared the extra query for
        // sql_mode. The lock must already be held, as sessionReading uses the same connection.
        if (session->readOnly && keywordNamesAChange(statement, sessionReading(*session)))
            throw wouldChangeTheDatabase(statement);
        if (session->readOnly)
            session->run("start transaction read only");
        // Stays -1 for a statement that returns rows; they are read and dropped, and no count is
        // taken.
        qint64 affected = -1;
        QString failure;
        const QByteArray text = statement.toUtf8();
        if (mysql_real_query(session->connection, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            failure = session->message();
        } else if (MYSQL_RES* rows = mysql_store_result(session->connection)) {
            // mysql_store_result gives null both for a statement without rows and for a failed
            // read. Only mysql_errno tells the two apart, so it is asked before the affected rows
            // are counted.
            mysql_free_result(rows);
        } else if (mysql_errno(session->connection) != 0) {
            failure = session->message();
        } else {
            affected = static_cast<qint64>(mysql_affected_rows(session->connection));
        }
        // A failure reported here counts only if the statement itself had none, so the first error
        // is the one thrown.
        const QString later = session->drain();
        if (failure.isEmpty())
            failure = later;
        // Runs after a failure too, and before the throw below, so that the read-only transaction
        // does not stay open behind the error.
        if (session->readOnly) {
            try {
                session->run("rollback");
            } catch (const Error&) {
                // The statement's own failure says more.
            }
        }
        if (!failure.isEmpty())
            throw Error(failure);
        return affected;
    }

    std::vector<TableInfo> tables() override { return listedTables(catalog()); }

    Recordset openRecordset(const QString& recordSource, Recordset::FetchListener listener) override
    {
        auto session = live();
        auto lock = session->acquire();
        // This check sends a query of its own, so it has to be finished before the stream starts.
        refuseBeforeSending(*session, recordSource);
        // Rows that only show are read in a transaction that cannot write
        // and is rolled back when they end.
        if (session->readOnly)
            session->run("start transaction read only");
        // From here on, each way out that makes no cursor calls endStream() first. The error text
        // is copied before that call, while it still belongs to the failed statement.
        session->startStream();
        const QByteArray text = recordSource.toUtf8();
        if (mysql_real_query(session->connection, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            const QString failure = session->message();
            session->endStream();
            throw Error(failure);
        }
        // No columns means no result set to expect. With that case gone, a null from
        // mysql_use_result below can only be an error.
        if (mysql_field_count(session->connection) == 0) {
            // A statement that returns no columns: run, and a closed recordset.
            session->endStream();
            return Recordset();
        }
        // The rows are not stored in the client: they come from the server as they are fetched,
        // and the connection takes no other command until the result is read or freed.
        MYSQL_RES* result = mysql_use_result(session->connection);
        if (result == nullptr) {
            const QString failure = session->message();
            session->endStream();
            throw Error(failure);
        }
        // Let go before the cursor and the Recordset are built, so neither is constructed under
        // this method's lock.
        lock.unlock();
        return Recordset(makeMariadbCursor(session, result), recordSource, std::move(listener));
    }

    QString recordSourceForTable(const QString& table) override
    {
        // catalog() and identifierRules() each take the session lock for themselves, so none is
        // taken here.
        const std::vector<CatalogTable> tables = catalog();
        return "select * from " + identifierForListed(table, tables, identifierRules());
    }

    void close() override
    {
        // The same mutex as in cancelStatement(): a cancel either copies the pointer before this
        // reset or finds it null.
        const std::lock_guard lock(cancelMutex_);
        session_.reset();
    }

    void cancel() override { cancelStatement(); }

    // From any thread, close() included: the session is held while its
    // kill goes.
    bool cancelStatement()
    {
        std::shared_ptr<MariadbSession> session;
        {
            // Held only for the copy, so close() need not wait for the kill. The session lock is
            // not taken here: execute() keeps it while its statement runs, and waiting for it
            // would mean waiting for that statement to end.
            const std::lock_guard lock(cancelMutex_);
            session = session_;
        }
        // False when the connection is already closed.
        return session && session->cancel();
    }

    // From the prepared statement's metadata: the statement never runs.
    std::vector<Field> fieldsOf(const QString& recordSource) override
    {
        auto session = live();
        auto lock = session->acquire();
        refuseBeforeSending(*session, recordSource);
        MYSQL_STMT* statement = mysql_stmt_init(session->connection);
        // Without a handle there is no statement error to read, so the message comes from the
        // connection.
        if (statement == nullptr)
            throw Error(session->message());
        const QByteArray text = recordSource.toUtf8();
        std::vector<Field> fields;
        QString failure;
        if (mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            // Copied now, because the text belongs to the handle that is closed below. A statement
            // without columns has neither failure nor metadata and gives an empty list.
            failure = QString::fromUtf8(mysql_stmt_error(statement));
        } else if (MYSQL_RES* described = mysql_stmt_result_metadata(statement)) {
            fields = mariadbFields(mysql_fetch_fields(described), mysql_num_fields(described));
            mysql_free_result(described);
        }
        mysql_stmt_close(statement);
        if (!failure.isEmpty())
            throw Error(failure);
        return fields;
    }

    qint64 executeBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        auto session = writable();
        // Taken before Prepared is built and so released after it is destroyed: closing a
        // statement also talks to the server and needs the lock.
        auto lock = session->acquire();
        Prepared prepared(*session, statement, parameters);
        // Read before the result calls below, while it still speaks of the execution.
        const qint64 affected = static_cast<qint64>(mysql_stmt_affected_rows(prepared.statement));
        // Metadata means the statement returned rows. They are fetched and dropped with the
        // handle, or they would stand in the way of the connection's next command.
        if (MYSQL_RES* metadata = mysql_stmt_result_metadata(prepared.statement)) {
            mysql_stmt_store_result(prepared.statement);
            mysql_free_result(metadata);
        }
        return affected;
    }

    Recordset openBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        auto session = writable();
        auto lock = session->acquire();
        Prepared prepared(*session, statement, parameters);
        // Null when the statement returns no columns; the destructor of prepared then closes the
        // handle.
        MYSQL_RES* metadata = mysql_stmt_result_metadata(prepared.statement);
        if (metadata == nullptr)
            return Recordset();
        // Stored whole, with each column's longest length: a save reads few.
        const my_bool updateMaxLength = 1;
        // Has to be set before mysql_stmt_store_result, which works out the longest lengths only
        // while it stores the rows.
        mysql_stmt_attr_set(prepared.statement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
        if (mysql_stmt_store_result(prepared.statement) != 0) {
            mysql_free_result(metadata);
            throw Error(QString::fromUtf8(mysql_stmt_error(prepared.statement)));
        }
        // release() hands the statement to the cursor and leaves null behind, so the destructor of
        // prepared does not close a handle that is still being read.
        Recordset rows(makeMariadbStatementCursor(prepared.release(), metadata), statement);
        // The lock is still held here, so the fetch ends before another statement can use the
        // session.
        rows.waitForFetch();
        return rows;
    }

    void beginTransaction() override { runOwn("start transaction"); }
    void commitTransaction() override { runOwn("commit"); }
    void rollbackTransaction() override { runOwn("rollback"); }

private:
    // Throws on a read-only connection before the lock is taken or anything is sent. Bound
    // statements and the transaction calls all come through here.
    std::shared_ptr<MariadbSession> writable() const
    {
        auto session = live();
        if (session->readOnly)
            throw readOnlyRunsNoWrites();
        return session;
    }

    void runOwn(const char* statement)
    {
        auto session = writable();
        auto lock = session->acquire();
        session->run(QString::fromLatin1(statement));
    }

    // A statement prepared on the server, its parameters bound and run.
    class Prepared {
    public:
        // Prepares, binds and executes in one go, so an object that exists has already run its
        // statement. The parameters are needed no longer than this constructor.
        Prepared(MariadbSession& session, const QString& text, const std::vector<Parameter>& parameters)
            : statement(mysql_stmt_init(session.connection))
        {
            if (statement == nullptr)
                throw Error(session.message());
            const QByteArray sql = text.toUtf8();
            if (mysql_stmt_prepare(statement, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
                fail();
            // Every array gets its full size before the loop, since the binds keep addresses of
            // elements in the others. Growing one later could move them and leave the binds
            // pointing at freed memory.
            binds_.assign(parameters.size(), MYSQL_BIND{});
            integers_.assign(parameters.size(), 0);
            reals_.assign(parameters.size(), 0);
            bytes_.resize(parameters.size());
            lengths_.assign(parameters.size(), 0);
            for (std::size_t i = 0; i < parameters.size(); ++i) {
                const Value& value = parameters[i].value;
                MYSQL_BIND& bind = binds_[i];
                // A null needs only its type: no buffer and no length.
                if (value.isNull()) {
                    bind.buffer_type = MYSQL_TYPE_NULL;
                } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                           || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool) {
                    // These types all travel as a signed 64-bit integer; true is sent as 1.
                    integers_[i] = value.toLongLong();
                    bind.buffer_type = MYSQL_TYPE_LONGLONG;
                    bind.buffer = &integers_[i];
                } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                    reals_[i] = value.toDouble();
                    bind.buffer_type = MYSQL_TYPE_DOUBLE;
                    bind.buffer = &reals_[i];
                } else {
                    const bool bytes = value.typeId() == QMetaType::QByteArray;
                    // Whatever is neither null, number nor bytes goes as its text in UTF-8. The
                    // bytes are kept in the member, because a temporary would be gone before the
                    // statement runs.
                    bytes_[i] = bytes ? value.toByteArray() : value.toString().toUtf8();
                    lengths_[i] = static_cast<unsigned long>(bytes_[i].size());
                    // Bytes go as a blob, which has no character set, unless the parameter is
                    // marked textBytes; then the same bytes go as a string.
                    bind.buffer_type = bytes && !parameters[i].textBytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                    bind.buffer = bytes_[i].data();
                    bind.buffer_length = lengths_[i];
                    bind.length = &lengths_[i];
                }
            }
            // Without parameters there is no array to bind, and the statement goes straight to
            // execution.
            if (!binds_.empty() && mysql_stmt_bind_param(statement, binds_.data()) != 0)
                fail();
            if (mysql_stmt_execute(statement) != 0)
                fail();
        }
        ~Prepared()
        {
            if (statement != nullptr)
                mysql_stmt_close(statement);
        }
        // A copy would close the same handle a second time.
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        // The caller must close the returned statement; this object forgets it.
        MYSQL_STMT* release() { return std::exchange(statement, nullptr); }

        // Null after release() or fail(), which is what the destructor checks.
        MYSQL_STMT* statement;

    private:
        // Closes the handle itself, because a constructor that throws gets no destructor call. The
        // message is copied first, as it lives in the handle.
        [[noreturn]] void fail()
        {
            const QString failure = QString::fromUtf8(mysql_stmt_error(statement));
            mysql_stmt_close(statement);
            statement = nullptr;
            throw Error(failure);
        }
        // Entry i in each of these arrays belongs to parameter i, and only the arrays its type
        // needs are filled. An integer uses binds_ and integers_, a text binds_, bytes_ and
        // lengths_.
        std::vector<MYSQL_BIND> binds_;
        std::vector<long long> integers_;
        std::vector<double> reals_;
        std::vector<QByteArray> bytes_;
        std::vector<unsigned long> lengths_;
    };

    // Refused before anything is sent, as on every other path; the server,
    // asked for no batches, refuses a second statement besides.
    static void refuseBeforeSending(MariadbSession& session, const QString& recordSource)
    {
        // Read once for both checks, so they judge the text by the same rules. The caller must
        // hold the session lock.
        const SqlReading reading = sessionReading(session);
        // Applies to writable connections too: a count of two is refused whatever the statements
        // do.
        if (statementCount(recordSource, reading) > 1)
            throw holdsMoreThanOneStatement(recordSource);
        if (session.readOnly && !recordSourceOnlyReads(recordSource, reading))
            throw wouldChangeTheDatabase(recordSource);
    }

    // The rows of a catalog query, each value as text; nothing when failOk
    // and the server refuses it.
    std::optional<std::vector<QStringList>> rowsOf(const char* statement, bool failOk = false)
    {
        auto session = live();
        auto lock = session->acquire();
        if (mysql_query(session->connection, statement) != 0) {
            if (failOk)
                return std::nullopt;
            throw Error(session->message());
        }
        // With failOk a result that cannot be read counts as refused, just like the query itself.
        MYSQL_RES* result = mysql_store_result(session->connection);
        if (result == nullptr) {
            if (failOk)
                return std::nullopt;
            throw Error(session->message());
        }
        std::vector<QStringList> rows;
        const unsigned int columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            // The lengths belong to the row just fetched and are asked again for each one. They
            // let a value hold zero bytes, and a NULL, which comes as a null pointer with length
            // 0, becomes a null QString.
            const unsigned long* lengths = mysql_fetch_lengths(result);
            QStringList values;
            for (unsigned int c = 0; c < columns; ++c)
                values << QString::fromUtf8(row[c], static_cast<qsizetype>(lengths[c]));
            rows.push_back(values);
        }
        mysql_free_result(result);
        return rows;
    }

    std::vector<CatalogTable> catalog()
    {
        // Dereferenced without a check: with failOk left false, rowsOf returns rows or throws.
        return catalogFromRows(*rowsOf(MariadbCatalogStatement));
    }

    // Asked once: the words do not change while the server runs.
    const IdentifierRules& identifierRules()
    {
        if (!rules_) {
            // A refusal is allowed here: the rules are then made from no words, with false as the
            // second argument to tell this from a list that was read. They are kept either way, so
            // the query is not repeated.
            const auto rows = rowsOf(MariadbKeywordsStatement, true);
            QStringList words;
            for (const QStringList& row : rows.value_or(std::vector<QStringList>{}))
                words << row[0];
            rules_ = mariadbIdentifierRules(words, rows.has_value());
        }
        return *rules_;
    }

    // Throws once close() has dropped the session, so callers get a pointer that is never null.
    std::shared_ptr<MariadbSession> live() const
    {
        if (!session_)
            throw Error("Operation is not allowed when the object is closed.");
        return session_;
    }

    QString connectionString_;
    std::shared_ptr<MariadbSession> session_;
    // Empty until identifierRules() is first asked.
    std::optional<IdentifierRules> rules_;
    // Guards the reset of session_ in close() against the copy in cancelStatement(); it does not
    // order statements, which the session's own lock does.
    std::mutex cancelMutex_;
};

// Null when the connection is of another kind.
MariadbConnection* asMariadb(Connection& connection) { return dynamic_cast<MariadbConnection*>(&connection); }

} // namespace

namespace {

std::shared_ptr<Connection> openMariadbWith(const ConnectionString& given, Access access,
                                            const std::optional<QString>& password)
{
    // A password passed in replaces the one from the connection string; without one, the string's
    // own parameters stand.
    MariadbParameters parameters = mariadbParameters(given);
    if (password)
        parameters.password = *password;
    auto session = std::make_shared<MariadbSession>(parameters, access == Access::ReadOnly);
    // Every transaction of a read-only connection cannot write, a user's
    // "start transaction" in a record source included.
    if (access == Access::ReadOnly)
        session->run("set session transaction read only");
    // Starts from what was asked for and is overwritten with what the client library reports, so a
    // value it does not report keeps the requested one. If no database was named and none is
    // reported, the field stays as it was.
    MariadbParameters reached = parameters;
    const char* host = nullptr;
    unsigned int port = 0;
    const char* database = nullptr;
    const char* user = nullptr;
    if (mariadb_get_infov(session->connection, MARIADB_CONNECTION_HOST, &host) == 0 && host != nullptr)
        reached.server = QString::fromUtf8(host);
    // With a socket the port plays no part in the connection, so the requested value is kept.
    if (mariadb_get_infov(session->connection, MARIADB_CONNECTION_PORT, &port) == 0 && reached.socket.isEmpty())
        reached.port = port;
    if (mariadb_get_infov(session->connection, MARIADB_CONNECTION_SCHEMA, &database) == 0 && database != nullptr)
        reached.database = QString::fromUtf8(database);
    if (mariadb_get_infov(session->connection, MARIADB_CONNECTION_USER, &user) == 0 && user != nullptr)
        reached.user = QString::fromUtf8(user);
    // The text read back is built from both the given string and the values reached; the
    // connection then takes over the session.
    return std::make_shared<MariadbConnection>(mariadbReadBack(given, reached), std::move(session));
}

} // namespace

std::shared_ptr<Connection> openMariadb(const QString& connectionString, Access access)
{
    const ConnectionString given(connectionString);
    if (!given.leavesPasswordOut())
        return openMariadbWith(given, access, std::nullopt);
    // The lambda makes one connection attempt with the password it is handed. It holds given and
    // access by reference, so it may be called only while this function runs.
    return openLeavingPasswordOut(connectionString, [&](const std::optional<QString>& password) {
        return openMariadbWith(given, access, password);
    });
}

// False for a connection of another kind or one already closed; otherwise the session's own answer
// to the cancel.
bool cancelMariadbStatement(Connection& connection)
{
    MariadbConnection* mariadb = asMariadb(connection);
    return mariadb != nullptr && mariadb->cancelStatement();
}

} // namespace fq
