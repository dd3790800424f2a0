#include "sql/Statements.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace fq {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == '_'; }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// The readings statementCount and recordSourceMayChange take together.
const SqlReading Readings[] = {
    {false, true, true, true, false, false},  // PostgreSQL
    {false, false, false, false, false, false},  // SQLite, SQL Server, Access
    {true, false, false, false, true, true},  // MySQL, MariaDB
};

// The tag of a dollar quote opening at i ("$$", "$tag$"), or -1.
qsizetype dollarTagLength(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    qsizetype j = i + 1;
    if (j < n && isWordStart(text[j])) {
        while (j < n && (text[j].isLetterOrNumber() || text[j] == '_'))
            ++j;
    }
    return j < n && text[j] == '$' ? j + 1 - i : -1;
}

} // namespace

std::vector<SqlToken> sqlTokens(const QString& text, SqlReading reading)
{
    std::vector<SqlToken> tokens;
    const qsizetype n = text.size();
    auto add = [&](SqlTokenKind kind, qsizetype begin, qsizetype end, bool unclosed = false) {
        tokens.push_back({kind, begin, end, unclosed});
    };
    // Skips to past the closing character of a quote that opened at i; a
    // doubled closing character stays inside. False when it never closes.
    auto skipQuoted = [&](qsizetype& i, QChar close, bool backslash) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (backslash && text[j] == '\\') {
                ++j;
                continue;
            }
            if (text[j] != close)
                continue;
            if (j + 1 < n && text[j + 1] == close && close != ']') {
                ++j;
                continue;
            }
            i = j + 1;
            return true;
        }
        i = n;
        return false;
    };
    // Inside a "/*! */" comment, whose "*/" ends nothing but it.
    bool inRunComment = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const qsizetype begin = i;
        if (c.isSpace()) {
            ++i;
        } else if (inRunComment && c == '*' && i + 1 < n && text[i + 1] == '/') {
            inRunComment = false;
            i += 2;
            add(SqlTokenKind::Comment, begin, i);
        } else if (reading.runComments && c == '/' && i + 2 < n && text[i + 1] == '*'
                   && (text[i + 2] == '!' || (text[i + 2] == 'M' && i + 3 < n && text[i + 3] == '!'))) {
            // The server runs the text; a version number after the "!" only
            // says from which version on, so it is read as run everywhere.
            // They do not nest: one inside another opens nothing more, and
            // the first "*/" ends both.
            i += text[i + 2] == '!' ? 3 : 4;
            while (i < n && text[i].isDigit())
                ++i;
            inRunComment = true;
            add(SqlTokenKind::Comment, begin, i);
        } else if ((c == '-' && i + 1 < n && text[i + 1] == '-') || (c == '#' && reading.hashComments)) {
            const qsizetype lineEnd = text.indexOf('\n', i);
            i = lineEnd < 0 ? n : lineEnd + 1;
            add(SqlTokenKind::Comment, begin, lineEnd < 0 ? n : lineEnd);
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            int depth = 1;
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (text[j] == '*' && j + 1 < n && text[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else if (reading.nestedComments && text[j] == '/' && j + 1 < n && text[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            i = j;
            add(SqlTokenKind::Comment, begin, i, depth > 0);
        } else if (c == '\'' || c == '"' || (c == '`' && reading.backtickNames) || (c == '[' && reading.bracketNames)) {
            // E'...' takes backslash escapes: the E is the word just before.
            const bool escaped = c == '\''
                && (reading.backslashEscapes
                    || (reading.escapeStrings && i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e')
                        && (i < 2 || !isWordPart(text[i - 2]))));
            const bool closed = skipQuoted(i, c == '[' ? QChar(']') : c, escaped);
            const bool isString = c == '\'' || (c == '"' && reading.doubleQuotedStrings);
            add(isString ? SqlTokenKind::String : SqlTokenKind::QuotedName, begin, i, !closed);
        } else if (c == '$' && reading.dollarQuotes && dollarTagLength(text, i) > 0) {
            const qsizetype tag = dollarTagLength(text, i);
            const qsizetype close = text.indexOf(QStringView(text).mid(i, tag), i + tag);
            i = close < 0 ? n : close + tag;
            add(SqlTokenKind::String, begin, i, close < 0);
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(text[i]))
                ++i;
            add(SqlTokenKind::Word, begin, i);
        } else if (c.isLetterOrNumber()) {
            // A digit run takes its word characters along, so "1e5" or "x1"
            // raise no word; "1.5" is one number.
            while (i < n && (isWordPart(text[i]) || (text[i] == '.' && i + 1 < n && text[i + 1].isDigit())))
                ++i;
            add(SqlTokenKind::Number, begin, i);
        } else {
            // Operators and punctuation, ";" and "(" among them.
            ++i;
            add(SqlTokenKind::Other, begin, i);
        }
    }
    if (inRunComment && !tokens.empty())
        tokens.back().unclosed = true;
    return tokens;
}

ScannedText scanSql(const QString& text, SqlReading reading)
{
    ScannedText result;
    ScannedStatement current;
    bool open = false; // current holds a token
    bool onlyParentheses = true;
    for (const SqlToken& token : sqlTokens(text, reading)) {
        if (token.unclosed)
            result.unclosed = true;
        // A run comment's text is tokens of its own; its marks, like every comment, are none.
        if (token.kind == SqlTokenKind::Comment)
            continue;
        if (token.kind == SqlTokenKind::Other && text[token.begin] == ';') {
            if (open)
                result.statements.push_back(current);
            open = false;
            continue;
        }
        if (!open) {
            current = {};
            current.begin = token.begin;
            open = true;
            onlyParentheses = true;
        }
        current.end = token.end;
        if (token.kind == SqlTokenKind::Word) {
            if (onlyParentheses)
                current.keywordAt = token.begin;
            current.words << text.mid(token.begin, token.end - token.begin).toLower();
        }
        if (!(token.kind == SqlTokenKind::Other && text[token.begin] == '('))
            onlyParentheses = false;
    }
    if (open)
        result.statements.push_back(current);
    return result;
}

SqlReading sqlReadingFor(const QString& dbmsName)
{
    const auto named = [&](const char* name) {
        return dbmsName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (named("PostgreSQL")) {
        SqlReading reading = Readings[0];
        reading.bracketNames = false; // a[1] is an array's element
        reading.backtickNames = false;
        return reading;
    }
    if (named("MySQL") || named("MariaDB")) {
        SqlReading reading = Readings[2];
        reading.bracketNames = false;
        reading.doubleQuotedStrings = true;
        return reading;
    }
    if (named("SQLite") || named("Microsoft SQL Server") || named("ACCESS"))
        return Readings[1];
    return {};
}

int statementCount(const QString& text, const QString& dbmsName)
{
    const auto named = [&](const char* name) { return dbmsName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (named("PostgreSQL"))
        return static_cast<int>(scanSql(text, Readings[0]).statements.size());
    if (named("SQLite"))
        return static_cast<int>(scanSql(text, Readings[1]).statements.size());
    if (named("MySQL") || named("MariaDB"))
        return static_cast<int>(scanSql(text, Readings[2]).statements.size());
    int count = 0;
    for (const SqlReading& reading : Readings)
        count = std::max(count, static_cast<int>(scanSql(text, reading).statements.size()));
    return count;
}

QString soleStatement(const QString& text, const QString& dbmsName)
{
    const auto named = [&](const char* name) { return dbmsName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const SqlReading* reading = named("PostgreSQL")                  ? &Readings[0]
                              : named("SQLite")                      ? &Readings[1]
                              : named("MySQL") || named("MariaDB") ? &Readings[2]
                                                                     : nullptr;
    if (reading == nullptr)
        return text;
    const ScannedText scanned = scanSql(text, *reading);
    if (scanned.statements.size() != 1 || scanned.unclosed)
        return text;
    return text.left(scanned.statements.front().end);
}

bool recordSourceMayChange(const QString& recordSource)
{
    if (keywordNamesAChange(recordSource))
        return true;
    // Words no statement that only reads holds, wherever they stand.
    static const QStringList changing = {"insert", "update", "delete", "merge", "upsert", "returning", "into",
                                         "load_extension"};
    for (const SqlReading& reading : Readings) {
        for (const ScannedStatement& statement : scanSql(recordSource, reading).statements) {
            for (const QString& word : statement.words) {
                if (changing.contains(word))
                    return true;
            }
        }
    }
    return false;
}


QString firstWord(const QString& statement)
{
    const qsizetype blank = statement.indexOf(' ');
    return (blank < 0 ? statement : statement.left(blank)).toLower();
}

bool isActionStatement(const QString& statement)
{
    const QString word = firstWord(statement);
    return word == "insert" || word == "delete" || word == "update";
}

bool isTransactionStatement(const QString& statement)
{
    // "commit;" is as common in a script as "commit".
    auto bareWord = [](const QString& text) {
        QString word = firstWord(text);
        while (word.endsWith(';'))
            word.chop(1);
        return word;
    };
    const QString word = bareWord(statement);
    if (word == "begin" || word == "commit" || word == "rollback" || word == "end" || word == "savepoint"
        || word == "release")
        return true;
    // "start" alone names nothing; only "start transaction" opens one.
    return word == "start" && bareWord(stripBlanks(statement.mid(firstWord(statement).size()))) == "transaction";
}

QString leadingKeyword(const QString& statement)
{
    const ScannedText scanned = scanSql(statement);
    if (scanned.statements.empty() || scanned.statements.front().keywordAt < 0)
        return {};
    const qsizetype begin = scanned.statements.front().keywordAt;
    qsizetype end = begin;
    while (end < statement.size() && statement[end].isLetter())
        ++end;
    return statement.mid(begin, end - begin);
}

bool keywordNamesAChange(const QString& statement)
{
    static const QStringList changing = {
        "insert", "update", "delete", "merge", "upsert", "replace", "drop", "create", "alter",
        "truncate", "rename", "grant", "revoke", "comment", "copy", "vacuum", "reindex", "cluster",
        "refresh", "lock", "begin", "commit", "rollback", "end", "savepoint", "release", "start",
        "set", "reset", "discard", "do", "load", "import", "attach", "detach", "pragma"};
    return changing.contains(leadingKeyword(statement).toLower());
}

bool runsOnOwnConnection(const QString& statement)
{
    return isActionStatement(statement) || isTransactionStatement(statement);
}

QString tableNameIn(const QString& statement)
{
    static const QRegularExpression from(R"re(\bfrom\s+(\[([^\]]*)\]|"([^"]*)"|`([^`]*)`|([^\s;,()]+)))re",
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(statement);
    for (int group = 2; group <= 5; ++group) {
        if (match.hasCaptured(group))
            return match.captured(group);
    }
    return {};
}

QString stripBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace fq
