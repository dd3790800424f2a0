#include "cli/Commands.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/TableList.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>

namespace fq::cli {

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = toLocal(text) + "\n";
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

int fail(const QString& description)
{
    printLine(stderr, description);
    return 1;
}

int tables(const std::string& connection)
{
    try {
        for (const QString& name : listTables(QString::fromStdString(connection)))
            printLine(stdout, name);
        return 0;
    } catch (const Error& e) {
        return fail(e.description());
    }
}

} // namespace

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CLI::App cli("Formquill: lists tables, runs SQL, exports and generates code from a record source.", "formquill");
    cli.require_subcommand(1);

    std::string connection;
    auto* tablesCommand = cli.add_subcommand("tables", "List the tables of a database, one name a line.");
    tablesCommand->add_option("--connection", connection, "Connection string")->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*tablesCommand)
        return tables(connection);
    return 2;
}

} // namespace fq::cli
