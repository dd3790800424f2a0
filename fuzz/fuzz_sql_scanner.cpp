// The SQL scanner: statements in order inside the text, each one statement
// again when scanned alone (outside MySQL's "/*! */" comments), and a count
// no reading exceeds; its tokens in order, covering every character but
// the blanks, and an unclosed one only last.
#include "sql/Statements.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int count = fq::statementCount(text);
    // Each database's readings, as the count takes them.
    const fq::SqlReading readings[] = {fq::postgresReading(true),
                                       fq::postgresReading(false),
                                       fq::sqliteReading(),
                                       fq::mariadbReading(),
                                       fq::mariadbReading("NO_BACKSLASH_ESCAPES"),
                                       fq::mariadbReading("ANSI_QUOTES")};
    for (const fq::SqlReading& reading : readings) {
        const std::vector<fq::SqlToken> tokens = fq::sqlTokens(text, reading);
        qsizetype at = 0;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            const fq::SqlToken& token = tokens[t];
            if (token.begin < at || token.end <= token.begin || token.end > text.size())
                std::abort();
            for (; at < token.begin; ++at) {
                if (!text[at].isSpace())
                    std::abort();
            }
            if (token.unclosed && t + 1 != tokens.size())
                std::abort();
            at = token.end;
        }
        const fq::ScannedText scanned = fq::scanSql(text, reading);
        if (static_cast<int>(scanned.statements.size()) > count)
            std::abort();
        qsizetype after = 0;
        for (const fq::ScannedStatement& statement : scanned.statements) {
            if (statement.begin < after || statement.end <= statement.begin || statement.end > text.size())
                std::abort();
            if (statement.keywordAt >= 0 && (statement.keywordAt < statement.begin || statement.keywordAt >= statement.end))
                std::abort();
            after = statement.end;
            // Cut out of a "/*! */" comment, a statement loses the "/*!"
            // that gave its "*/" its meaning, so it reads differently alone.
            if (scanned.unclosed
                || (reading.dialect == fq::SqlDialect::MariaDB && (text.contains("/*!") || text.contains("/*M!"))))
                continue;
            // With the ";" that ended it: on MariaDB "--" is a comment at
            // the end of a text but not before a ";".
            const QString alone = text.mid(statement.begin, statement.end - statement.begin) + ";";
            const fq::ScannedText again = fq::scanSql(alone, reading);
            if (again.statements.size() != 1 || again.statements.front().words != statement.words)
                std::abort();
        }
    }
    // The first keyword, where there is one, names a change only when the
    // whole may change.
    if (fq::keywordNamesAChange(text) && !fq::recordSourceMayChange(text))
        std::abort();
    return 0;
}
