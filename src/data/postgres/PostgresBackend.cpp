#include "data/postgres/PostgresBackend.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/LeftOutPassword.h"
#include "data/postgres/PostgresCursor.h"
#include "data/postgres/PostgresNames.h"
#include "data/postgres/PostgresSession.h"
#include "data/postgres/PostgresTypes.h"
#include "sql/Statements.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

namespace fq {

namespace {

// The digits money has after its decimal point under the session's
// lc_monetary, which also decides how many of the stored digits are cents.
// A server without money sends none: its answer does not matter then.
int moneyFractionDigits(PostgresSession& session)
{
    PGresult* result = PQexec(session.connection, "select scale('1'::money::numeric)");
    const bool read = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    const int digits = read ? std::atoi(PQgetvalue(result, 0, 0)) : 2;
    PQclear(result);
    return digits;
}

// SQLSTATE 42601 without a position: the extended protocol's refusal of a
// second statement, told from a syntax error (which has one) without
// reading the server's message, whose language is the server's.
bool refusesSecondStatement(const PGresult* result)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state != nullptr && qstrcmp(state, "42601") == 0
        && PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION) == nullptr;
}

// The session's own reading: the server reports standard_conforming_strings
// whenever it changes, so this is never stale.
SqlReading sessionReading(const PostgresSession& session)
{
    const char* conforming = PQparameterStatus(session.connection, "standard_conforming_strings");
    return postgresReading(conforming == nullptr || qstrcmp(conforming, "off") != 0);
}

class PostgresConnection : public Connection {
public:
    PostgresConnection(QString readBack, std::shared_ptr<PostgresSession> session)
        : connectionString_(std::move(readBack)), session_(std::move(session))
    {
    }

    QString connectionString() const override { return connectionString_; }
    QString dbmsName() const override { return "PostgreSQL"; }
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
        if (session->readOnly && keywordNamesAChange(statement, sessionReading(*session)))
            throw wouldChangeTheDatabase(statement);
        if (session->readOnly)
            session->run("begin read only");
        qint64 affected = -1;
        QString failure;
        // The simple protocol: a statement may hold several, as a script line may.
        if (PQsendQuery(session->connection, statement.toUtf8().constData()) == 0) {
            failure = session->message(nullptr);
        } else {
            while (PGresult* result = PQgetResult(session->connection)) {
                const ExecStatusType status = PQresultStatus(result);
                if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
                    if (failure.isEmpty())
                        failure = session->message(result);
                } else if (*PQcmdTuples(result) != '\0') {
                    affected = QByteArray(PQcmdTuples(result)).toLongLong();
                }
                PQclear(result);
            }
        }
        if (session->readOnly && PQtransactionStatus(session->connection) != PQTRANS_IDLE) {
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
        // Refused before anything is sent, as on every other path; the
        // extended protocol below refuses a second statement besides.
        auto session = live();
        auto lock = session->acquire();
        refuseBeforeSending(*session, recordSource);
        // Rows that only show are read in a transaction that cannot write
        // and is rolled back when they end.
        if (session->readOnly)
            session->run("begin read only");
        PGresult* first = sendForRows(*session, recordSource, BoundValues(std::vector<Parameter>{}), true);
        // A statement that returns no columns: run, and a closed recordset.
        if (first == nullptr)
            return Recordset();
        lock.unlock();
        return Recordset(makePostgresCursor(session, first, recordSource), recordSource, std::move(listener));
    }

    // Prepared unnamed and described: the server plans the statement and
    // runs none of it.
    std::vector<Field> fieldsOf(const QString& recordSource) override
    {
        auto session = live();
        auto lock = session->acquire();
        refuseBeforeSending(*session, recordSource);
        const QByteArray text = recordSource.toUtf8();
        const std::unique_ptr<PGresult, decltype(&PQclear)> prepared(PQprepare(session->connection, "",
                                                                               text.constData(), 0, nullptr),
                                                                     &PQclear);
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            throw Error(refusesSecondStatement(prepared.get()) ? holdsMoreThanOneStatement(recordSource).description()
                                                               : session->message(prepared.get()));
        const std::unique_ptr<PGresult, decltype(&PQclear)> described(PQdescribePrepared(session->connection, ""),
                                                                      &PQclear);
        if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
            throw Error(session->message(described.get()));
        std::vector<Field> fields;
        for (int i = 0; i < PQnfields(described.get()); ++i) {
            const PostgresColumnType type = postgresColumnType(PQftype(described.get(), i), PQfmod(described.get(), i));
            fields.push_back({QString::fromUtf8(PQfname(described.get(), i)), type.ado.type, type.ado.definedSize});
        }
        return fields;
    }

    QString recordSourceForTable(const QString& table) override
    {
        const std::vector<CatalogTable> tables = catalog();
        return "select * from " + identifierForListed(table, tables, identifierRules());
    }

    void close() override
    {
        const std::lock_guard lock(cancelMutex_);
        session_.reset();
    }

    void cancel() override { cancelStatement(); }

    // From any thread, close() included: the session is held while its
    // cancel request goes.
    bool cancelStatement()
    {
        std::shared_ptr<PostgresSession> session;
        {
            const std::lock_guard lock(cancelMutex_);
            session = session_;
        }
        return session && session->canceller.cancel();
    }

    std::shared_ptr<PostgresSession> session() const { return session_; }

    QString parameterMarker(int index) const override { return "$" + QString::number(index); }

    qint64 executeBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        auto session = writable();
        auto lock = session->acquire();
        const BoundValues bound(parameters);
        const QByteArray text = statement.toUtf8();
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexecParams(session->connection, text.constData(),
                                                                                bound.count(), nullptr, bound.values(),
                                                                                bound.lengths(), bound.formats(), 0),
                                                                   &PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw Error(session->message(result.get()));
        const char* affected = PQcmdTuples(result.get());
        return *affected == '\0' ? -1 : QByteArray(affected).toLongLong();
    }

    // Sent as openRecordset sends a record source, so its rows read the same.
    Recordset openBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        auto session = writable();
        auto lock = session->acquire();
        PGresult* first = sendForRows(*session, statement, BoundValues(parameters), false);
        if (first == nullptr)
            return Recordset();
        lock.unlock();
        Recordset rows(makePostgresCursor(session, first, statement), statement);
        rows.waitForFetch();
        return rows;
    }

    void beginTransaction() override { runOwn("begin"); }
    void commitTransaction() override { runOwn("commit"); }
    void rollbackTransaction() override { runOwn("rollback"); }

private:
    std::shared_ptr<PostgresSession> writable() const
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
        session->run(statement);
    }

    // Parameters as libpq takes them: each value's text, its type left to
    // the server to take from where it stands; bytes in binary.
    class BoundValues {
    public:
        explicit BoundValues(const std::vector<Parameter>& parameters)
        {
            for (const Parameter& parameter : parameters) {
                const Value& value = parameter.value;
                if (value.isNull()) {
                    texts_.emplace_back();
                    formats_.push_back(0);
                } else if (value.typeId() == QMetaType::QByteArray && !parameter.textBytes) {
                    texts_.push_back(value.toByteArray());
                    formats_.push_back(1);
                } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                    texts_.push_back(QByteArray::number(value.toDouble(), 'g', 17));
                    formats_.push_back(0);
                } else {
                    texts_.push_back(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                             : value.toString().toUtf8());
                    formats_.push_back(0);
                }
            }
            for (std::size_t i = 0; i < parameters.size(); ++i) {
                values_.push_back(parameters[i].value.isNull() ? nullptr : texts_[i].constData());
                lengths_.push_back(static_cast<int>(texts_[i].size()));
            }
        }
        int count() const { return static_cast<int>(values_.size()); }
        const char* const* values() const { return values_.data(); }
        const int* lengths() const { return lengths_.data(); }
        const int* formats() const { return formats_.data(); }

    private:
        std::vector<QByteArray> texts_;
        std::vector<const char*> values_;
        std::vector<int> lengths_;
        std::vector<int> formats_;
    };

    // Sent by the extended protocol, one statement and never a batch behind
    // it, its rows streamed one at a time: the first result when it holds
    // rows, the stream left open for a cursor; null when the statement ran
    // without rows. A failure is thrown, a refused second statement named as
    // such when nameSecondStatement.
    static PGresult* sendForRows(PostgresSession& session, const QString& statement, const BoundValues& bound,
                                 bool nameSecondStatement)
    {
        const QByteArray text = statement.toUtf8();
        if (PQsendQueryParams(session.connection, text.constData(), bound.count(), nullptr, bound.values(),
                              bound.lengths(), bound.formats(), 0)
                == 0
            || PQsetSingleRowMode(session.connection) == 0) {
            const QString failure = session.message(nullptr);
            session.startStream();
            session.endStream();
            throw Error(failure);
        }
        session.startStream();
        PGresult* first = PQgetResult(session.connection);
        const ExecStatusType status = first != nullptr ? PQresultStatus(first) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
            return first;
        QString failure;
        if (status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
            failure = nameSecondStatement && refusesSecondStatement(first)
                ? holdsMoreThanOneStatement(statement).description()
                : session.message(first);
        PQclear(first);
        session.endStream();
        if (!failure.isEmpty())
            throw Error(failure);
        return nullptr;
    }

    static void refuseBeforeSending(const PostgresSession& session, const QString& recordSource)
    {
        const SqlReading reading = sessionReading(session);
        if (statementCount(recordSource, reading) > 1)
            throw holdsMoreThanOneStatement(recordSource);
        if (session.readOnly && !recordSourceOnlyReads(recordSource, reading))
            throw wouldChangeTheDatabase(recordSource);
    }

    // The rows of a catalog query, each value as text.
    std::vector<QStringList> rowsOf(const char* statement)
    {
        auto session = live();
        auto lock = session->acquire();
        PGresult* result = PQexec(session->connection, statement);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            const QString failure = session->message(result);
            PQclear(result);
            throw Error(failure);
        }
        std::vector<QStringList> rows;
        for (int r = 0; r < PQntuples(result); ++r) {
            QStringList row;
            for (int c = 0; c < PQnfields(result); ++c)
                row << QString::fromUtf8(PQgetvalue(result, r, c));
            rows.push_back(row);
        }
        PQclear(result);
        if (session->readOnly && PQtransactionStatus(session->connection) != PQTRANS_IDLE)
            session->run("rollback");
        return rows;
    }

    std::vector<CatalogTable> catalog() { return catalogFromRows(rowsOf(PostgresCatalogStatement)); }

    // Asked once: the words do not change while the server runs.
    const IdentifierRules& identifierRules()
    {
        if (!rules_) {
            QStringList words;
            for (const QStringList& row : rowsOf(PostgresReservedWordsStatement))
                words << row[0];
            rules_ = postgresIdentifierRules(words);
        }
        return *rules_;
    }

    std::shared_ptr<PostgresSession> live() const
    {
        if (!session_)
            throw Error("Operation is not allowed when the object is closed.");
        return session_;
    }

    QString connectionString_;
    std::shared_ptr<PostgresSession> session_;
    std::optional<IdentifierRules> rules_;
    std::mutex cancelMutex_;
};

} // namespace

namespace {

std::shared_ptr<Connection> openPostgresWith(const ConnectionString& given, Access access,
                                             const std::optional<QString>& password)
{
    PostgresParameters parameters = postgresParameters(given);
    if (password) {
        parameters.keywords.emplace_back("password");
        parameters.values.push_back(password->toStdString());
    }
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < parameters.keywords.size(); ++i) {
        keywords.push_back(parameters.keywords[i].c_str());
        values.push_back(parameters.values[i].c_str());
    }
    bool timeoutGiven = false;
    for (const std::string& keyword : parameters.keywords)
        timeoutGiven = timeoutGiven || keyword == "connect_timeout";
    // Unless the string says otherwise.
    const std::string timeout = std::to_string(ConnectTimeoutSeconds);
    if (!timeoutGiven) {
        keywords.push_back("connect_timeout");
        values.push_back(timeout.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const auto connectStarted = std::chrono::steady_clock::now();
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (connection == nullptr)
        throw Error("Connecting to PostgreSQL failed: out of memory.");
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString failure = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        // True only when libpq had no password from anywhere (PGPASSWORD, ~/.pgpass).
        const bool needed = !password && PQconnectionNeedsPassword(connection) == 1;
        PQfinish(connection);
        if (needed)
            throw PasswordNeeded(failure);
        throw Error(connectFailure(failure, connectStarted));
    }
    // The server's notices ("table exists, skipping") are not errors and
    // would otherwise go to standard error.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    auto session = std::make_shared<PostgresSession>(connection, access == Access::ReadOnly);
    // Dates, intervals and floats in one text whatever the server, a role,
    // the options keyword or PGOPTIONS set, as the ODBC path has them.
    for (const char* setting : PostgresSessionSettings) {
        try {
            session->run(setting);
        } catch (const Error&) {
            // A server without the setting has only the one form; a lost
            // connection says so at its next use.
        }
    }
    session->moneyDigits = moneyFractionDigits(*session);
    // Every transaction of a read-only connection cannot write, a user's
    // "begin" in a record source included.
    if (access == Access::ReadOnly)
        session->run("set session characteristics as transaction read only");
    const PostgresReached reached{QString::fromUtf8(PQhost(connection)), QString::fromUtf8(PQport(connection)),
                                  QString::fromUtf8(PQdb(connection)), QString::fromUtf8(PQuser(connection))};
    return std::make_shared<PostgresConnection>(postgresReadBack(given, reached), std::move(session));
}

} // namespace

std::shared_ptr<Connection> openPostgres(const QString& connectionString, Access access)
{
    const ConnectionString given(connectionString);
    if (!given.leavesPasswordOut())
        return openPostgresWith(given, access, std::nullopt);
    // FORMQUILL_PASSWORD when set; else libpq's own sources, then the prompt
    // only when the server asks for a password none of them had.
    return openLeavingPasswordOut(connectionString, [&](const std::optional<QString>& password) {
        return openPostgresWith(given, access, password);
    });
}

bool cancelPostgresStatement(Connection& connection)
{
    auto* postgres = dynamic_cast<PostgresConnection*>(&connection);
    return postgres != nullptr && postgres->cancelStatement();
}

std::unique_ptr<StopCancel> cancelPostgresOnStop(Connection& connection, std::stop_token stop)
{
    auto* postgres = dynamic_cast<PostgresConnection*>(&connection);
    std::shared_ptr<PostgresSession> session = postgres != nullptr ? postgres->session() : nullptr;
    if (!session)
        return nullptr;
    // The session, not the connection object: a closed connection's
    // statement still running on its session is still cancelled.
    return std::make_unique<StopCancel>(std::move(stop),
                                        std::function<void()>([session] { session->canceller.cancel(); }));
}

} // namespace fq
