/*
 * Turns SQL text into tokens under one SqlReading, groups the tokens into statements, and answers
 * questions about the result: how many statements there are, which keyword leads, whether the text
 * may change data. sqlTokens does the lexing, scanSql drops comments and cuts at semicolons, and
 * the counting and keyword functions read the ScannedText it returns. Positions in tokens and
 * statements are indexes into the scanned text, so they must be used with that same text. Where
 * the database is unknown, the text is scanned under several readings and the most cautious answer
 * wins. firstWord, tableNameIn and stripBlanks, with the checks built on firstWord, work on the
 * raw text without the scanner.
 */
#include "sql/Statements.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace fq {

namespace {

// Explicit ranges, because QChar::isLetter would also accept letters past ASCII; those are left to
// isHigh.
bool isAsciiLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(QChar c) { return c >= '0' && c <= '9'; }
// Past ASCII: every server reads these bytes of UTF-8 as letters of a name.
bool isHigh(QChar c) { return c.unicode() >= 0x80; }

bool isBlank(QChar c, SqlDialect dialect)
{
    // A vertical tab is skipped between tokens for MariaDB and SQLite, but under PostgreSQL it
    // falls through to sqlTokens' last branch and becomes an Other token.
    const char16_t u = c.unicode();
    if (u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f')
        return true;
    return u == '\v' && dialect != SqlDialect::PostgreSQL;
}

bool isWordStart(QChar c, SqlDialect dialect)
{
    // A "$" may begin a word for MariaDB only. PostgreSQL needs it free to open a dollar quote and
    // SQLite to open a parameter. Inside a word isWordPart accepts "$" in each dialect, which
    // keeps "a$b$" one word.
    return isAsciiLetter(c) || c == '_' || isHigh(c) || (dialect == SqlDialect::MariaDB && c == '$');
}

bool isWordPart(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '$' || isHigh(c); }

// The readings statementCount and recordSourceMayChange take together when
// the database is not known.
const SqlReading Readings[] = {
    {SqlDialect::PostgreSQL, false, false}, {SqlDialect::PostgreSQL, true, false}, {SqlDialect::SQLite, false, false},
    {SqlDialect::MariaDB, true, false},     {SqlDialect::MariaDB, false, false},   {SqlDialect::MariaDB, false, true},
};

// The length of PostgreSQL's dollar quote tag opening at i ("$$",
// "$tag$"), or -1.
qsizetype dollarTagLength(const QString& text, qsizetype i)
{
    // The caller has already seen the "$" at i. "$$" gives 2 and "$tag$" gives 5; "$1$" gives -1,
    // because a digit cannot start a tag, so a numbered parameter does not open a string.
    const qsizetype n = text.size();
    qsizetype j = i + 1;
    if (j < n && (isAsciiLetter(text[j]) || text[j] == '_' || isHigh(text[j]))) {
        while (j < n && (isAsciiLetter(text[j]) || isAsciiDigit(text[j]) || text[j] == '_' || isHigh(text[j])))
            ++j;
    }
    return j < n && text[j] == '$' ? j + 1 - i : -1;
}

// Past a PostgreSQL string's continuation at i: blanks and "--" comments
// holding a line break, then the quote that goes on with the same string
// ('a'<newline>'b' is one string, and an E'' one stays E''); -1 where none.
qsizetype stringContinuation(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    // Moves j to the line break that ends the comment, not past it. The callers rely on that: the
    // break is what allows a string to continue, so it has to be still there for them to see.
    auto comment = [&](qsizetype& j) {
        if (j + 1 < n && text[j] == '-' && text[j + 1] == '-') {
            while (j < n && text[j] != '\n' && text[j] != '\r')
                ++j;
            return true;
        }
        return false;
    };
    qsizetype j = i;
    while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\f' || comment(j)))
        ++j;
    // The first line break is required: 'a' 'b' on one line stays two strings. With 'a' --
    // x<newline> 'b' and i at 3, the loop above stops at the break at 8, and the quote at 10 is
    // returned.
    if (j >= n || (text[j] != '\n' && text[j] != '\r'))
        return -1;
    ++j;
    for (;;) {
        if (j < n && isBlank(text[j], SqlDialect::PostgreSQL)) {
            ++j;
        } else if (j + 1 < n && text[j] == '-' && text[j + 1] == '-') {
            comment(j);
            // A comment that runs to the end of the text leaves no room for another quote.
            if (j >= n)
                return -1;
            ++j;
        } else {
            break;
        }
    }
    return j < n && text[j] == '\'' ? j : -1;
}

// sqlite3_complete's states, which keep a CREATE TRIGGER's body whole.
enum class TriggerState { Start, Normal, Explain, Create, Trigger, Semi, End };

TriggerState nextTriggerState(TriggerState state, const QString& word)
{
    // Called once per token of a statement, with an empty word for anything that is not a bare
    // word; the empty word matches no keyword. Normal is a dead end until scanSql resets the state
    // at the closing ";". Trigger is left only through Semi, which scanSql sets itself after a ";"
    // in the body; "end" right after that ";" gives End, and any further token falls back to
    // Trigger.
    const auto is = [&](const char* keyword) { return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0; };
    switch (state) {
    case TriggerState::Start:
        return is("explain") ? TriggerState::Explain : is("create") ? TriggerState::Create : TriggerState::Normal;
    case TriggerState::Explain:
        return is("create") ? TriggerState::Create : TriggerState::Normal;
    case TriggerState::Create:
        return is("temp") || is("temporary") ? TriggerState::Create
            : is("trigger")                  ? TriggerState::Trigger
                                             : TriggerState::Normal;
    case TriggerState::Semi:
        return is("end") ? TriggerState::End : TriggerState::Trigger;
    case TriggerState::Trigger:
    case TriggerState::End:
        return TriggerState::Trigger;
    case TriggerState::Normal:
        break;
    }
    return TriggerState::Normal;
}

} // namespace

SqlReading postgresReading(bool standardConformingStrings)
{
    // The sense is inverted: with standard strings on, a backslash is an ordinary character in ''
    // strings. E'' strings escape under either setting, which sqlTokens handles by itself.
    return {SqlDialect::PostgreSQL, !standardConformingStrings, false};
}

SqlReading mariadbReading(const QString& sqlMode)
{
    // Entries are matched whole, so the list has to come without blanks around its commas. With no
    // entries both tests fail, which gives the default: backslashes escape and "" holds a string.
    const QStringList modes = sqlMode.toUpper().split(',', Qt::SkipEmptyParts);
    return {SqlDialect::MariaDB, !modes.contains("NO_BACKSLASH_ESCAPES"), modes.contains("ANSI_QUOTES")};
}

SqlReading sqliteReading() { return {SqlDialect::SQLite, false, false}; }

std::optional<SqlReading> readingFor(const QString& dbmsName)
{
    // The whole name has to match, in any case. The empty result has a meaning for the callers:
    // statementCount then tries all of Readings, and soleStatement returns its text untouched.
    const auto named = [&](const char* name) {
        return dbmsName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (named("PostgreSQL"))
        return postgresReading();
    if (named("SQLite"))
        return sqliteReading();
    if (named("MySQL") || named("MariaDB"))
        return mariadbReading();
    return std::nullopt;
}

SqlReading sqlReadingFor(const QString& dbmsName)
{
    if (const std::optional<SqlReading> reading = readingFor(dbmsName))
        return *reading;
    // Only SQLite's reading treats "[" as an opening quote. It keeps the ";" of [a;b] inside the
    // name, where PostgreSQL's reading would end the statement there.
    if (dbmsName.compare(QLatin1String("Microsoft SQL Server"), Qt::CaseInsensitive) == 0
        || dbmsName.compare(QLatin1String("ACCESS"), Qt::CaseInsensitive) == 0)
        return sqliteReading();
    return {};
}

const std::vector<SqlReading>& everyReading()
{
    // Built once from Readings, so the two cannot drift apart, and the returned reference stays
    // valid for later calls.
    static const std::vector<SqlReading> readings(std::begin(Readings), std::end(Readings));
    return readings;
}

std::vector<SqlToken> sqlTokens(const QString& text, SqlReading reading)
{
    // Each pass of the main loop takes the first branch that fits, and that branch must move i
    // forward or the loop would not end. The order of the branches matters: the prefixed strings
    // (E'', X'', U&'') come before plain words, or the prefix would become a word and its string
    // would be read with the wrong escape and quote rules.
    const SqlDialect dialect = reading.dialect;
    const bool postgres = dialect == SqlDialect::PostgreSQL;
    const bool mariadb = dialect == SqlDialect::MariaDB;
    const bool sqlite = dialect == SqlDialect::SQLite;
    std::vector<SqlToken> tokens;
    const qsizetype n = text.size();
    auto add = [&](SqlTokenKind kind, qsizetype begin, qsizetype end, bool unclosed = false) {
        tokens.push_back({kind, begin, end, unclosed});
    };
    // Past the closing quote of a string or name opening at i; a doubled
    // quote stays inside where doubled says so, a backslash takes the next
    // character where backslash does. False when it never closes.
    auto skipQuoted = [&](qsizetype& i, QChar close, bool backslash, bool doubled) {
        // The backslash is tested before the quote, so an escaped quote does not close. In 'it''s'
        // the quote at 3 has a twin at 4 and both are stepped over; the one at 6 closes and i
        // becomes 7. A text that runs out, even right after a backslash, leaves i at n, so the
        // caller's token covers the rest.
        for (qsizetype j = i + 1; j < n; ++j) {
            if (backslash && text[j] == '\\') {
                ++j;
                continue;
            }
            if (text[j] != close)
                continue;
            if (doubled && j + 1 < n && text[j + 1] == close) {
                ++j;
                continue;
            }
            i = j + 1;
            return true;
        }
        i = n;
        return false;
    };
    // A PostgreSQL string from its quote at i (after any prefix), begun at
    // begin: with its continuations, in the one token.
    auto postgresString = [&](qsizetype begin, qsizetype& i, bool backslash, bool doubled) {
        bool closed = true;
        for (;;) {
            if (!skipQuoted(i, '\'', backslash, doubled)) {
                closed = false;
                break;
            }
            // Gives the next opening quote, which is where skipQuoted expects i to stand. The same
            // escape rule goes on through each continued part.
            const qsizetype next = stringContinuation(text, i);
            if (next < 0)
                break;
            i = next;
        }
        add(SqlTokenKind::String, begin, i, !closed);
    };
    // Inside a "/*! */" comment, whose "*/" ends nothing but it.
    bool inRunComment = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // At the last character this is a null QChar, equal to none of the characters it is
        // compared with, so the branches can test next without a bounds check.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        const qsizetype begin = i;
        if (isBlank(c, dialect)) {
            ++i;
        } else if (inRunComment && c == '*' && next == '/') {
            inRunComment = false;
            i += 2;
            add(SqlTokenKind::Comment, begin, i);
        } else if (mariadb && c == '/' && next == '*' && i + 2 < n
                   && (text[i + 2] == '!' || (text[i + 2] == 'M' && i + 3 < n && text[i + 3] == '!'))) {
            // The server runs the text; a version number after the "!" only
            // says from which version on, so it is read as run everywhere.
            // They do not nest: one inside another opens nothing more, and
            // the first "*/" ends both.
            i += text[i + 2] == '!' ? 3 : 4;
            while (i < n && isAsciiDigit(text[i]))
                ++i;
            inRunComment = true;
            add(SqlTokenKind::Comment, begin, i);
        } else if ((c == '-' && next == '-'
                    && (!mariadb || i + 2 >= n || text[i + 2].unicode() <= ' ' || text[i + 2].unicode() == 0x7f))
                   || (c == '#' && mariadb)) {
            // MariaDB's "--" is a comment only with a blank or a control
            // character after it (1--1 is 2); PostgreSQL ends one at either
            // line break.
            while (i < n && text[i] != '\n' && !(postgres && text[i] == '\r'))
                ++i;
            // The line break stays outside the token and is skipped as a blank on the next pass.
            add(SqlTokenKind::Comment, begin, i);
        } else if (c == '/' && next == '*') {
            int depth = 1;
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (text[j] == '*' && j + 1 < n && text[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else if (postgres && text[j] == '/' && j + 1 < n && text[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            i = j;
            add(SqlTokenKind::Comment, begin, i, depth > 0);
        } else if (c == '\'') {
            if (postgres) {
                postgresString(begin, i, reading.backslashEscapes, true);
            } else {
                // Backslashes count here for MariaDB alone; a SQLite reading ignores the flag even
                // when it is set.
                const bool closed = skipQuoted(i, '\'', mariadb && reading.backslashEscapes, true);
                add(SqlTokenKind::String, begin, i, !closed);
            }
        } else if (c == '"' || (c == '`' && !postgres) || (c == '[' && sqlite)) {
            // Under MariaDB without ANSI_QUOTES "" is a string and may hold backslash escapes; in
            // each other case the token is a name, where a backslash is plain text. A doubled
            // closing quote stays inside, except for brackets, which end at the first "]".
            const bool string = mariadb && c == '"' && !reading.ansiQuotes;
            const bool closed = skipQuoted(i, c == '[' ? QChar(']') : c, string && reading.backslashEscapes, c != '[');
            add(string ? SqlTokenKind::String : SqlTokenKind::QuotedName, begin, i, !closed);
        } else if (postgres && c == '$' && dollarTagLength(text, i) > 0) {
            const qsizetype tag = dollarTagLength(text, i);
            // Only the same tag closes, in the same case, so "$a$ x $b$ y $a$" is one string with
            // "$b$" as content. The search starts past the opening tag, or that tag would match
            // itself.
            const qsizetype close = text.indexOf(QStringView(text).mid(i, tag), i + tag);
            i = close < 0 ? n : close + tag;
            add(SqlTokenKind::String, begin, i, close < 0);
        } else if (sqlite && (c == '$' || c == '@' || c == ':' || c == '#')) {
            // A parameter, read as tokenize.c reads it: a "(" after its
            // name takes everything up to a blank or ")".
            qsizetype name = 0;
            // name counts the characters read so far, so that "(" is taken only after a real name.
            // "$f(a;b)" is one token and its ";" ends no statement, while "$(" gives a lone "$"
            // and then "(". A "::" is stepped over as part of the name.
            for (++i; i < n; ++i) {
                if (isWordPart(text[i])) {
                    ++name;
                } else if (text[i] == '(' && name > 0) {
                    do {
                        ++i;
                    } while (i < n && !isBlank(text[i], dialect) && text[i] != ')');
                    if (i < n && text[i] == ')')
                        ++i;
                    break;
                } else if (text[i] == ':' && i + 1 < n && text[i + 1] == ':') {
                    ++i;
                } else {
                    break;
                }
            }
            add(SqlTokenKind::Other, begin, i);
        } else if (postgres && (c == 'e' || c == 'E') && next == '\'') {
            ++i;
            // begin still points at the prefix, so the token includes it, while i has moved on to
            // the quote. Backslashes escape here whatever the reading says.
            postgresString(begin, i, true, true);
        } else if (postgres && (c == 'b' || c == 'B' || c == 'x' || c == 'X') && next == '\'') {
            // Bit strings end at their first quote; one right after opens
            // another, plain string.
            ++i;
            postgresString(begin, i, false, false);
        } else if (postgres && (c == 'u' || c == 'U') && next == '&' && i + 2 < n
                   && (text[i + 2] == '\'' || text[i + 2] == '"')) {
            i += 2;
            // Both forms read a backslash as plain text, so it cannot hide the closing quote; a
            // doubled quote still stays inside.
            if (text[i] == '\'') {
                postgresString(begin, i, false, true);
            } else {
                const bool closed = skipQuoted(i, '"', false, true);
                add(SqlTokenKind::QuotedName, begin, i, !closed);
            }
        } else if ((mariadb || sqlite) && (c == 'x' || c == 'X' || (mariadb && (c == 'b' || c == 'B')))
                   && next == '\'') {
            // Hex and bit literals: digits up to the first quote.
            ++i;
            const bool closed = skipQuoted(i, '\'', false, false);
            add(SqlTokenKind::String, begin, i, !closed);
        } else if (isWordStart(c, dialect)) {
            while (i < n && isWordPart(text[i]))
                ++i;
            add(SqlTokenKind::Word, begin, i);
        } else if (isAsciiDigit(c)) {
            // PostgreSQL ends a number at its digits ("1$a$" opens a dollar
            // quote); MariaDB and SQLite read on through a name's characters.
            // A fraction's digits are the same number ("1.5").
            auto digits = [&] {
                while (i < n && (postgres ? isAsciiDigit(text[i]) : isWordPart(text[i])))
                    ++i;
            };
            digits();
            // The point needs a digit after it: "1." is a number and then a "." token.
            // PostgreSQL's reading splits "1e5" into the number 1 and the word e5, where the other
            // two keep it whole.
            if (i + 1 < n && text[i] == '.' && isAsciiDigit(text[i + 1])) {
                ++i;
                digits();
            }
            add(SqlTokenKind::Number, begin, i);
        } else {
            // Operators and punctuation, ";" and "(" among them.
            ++i;
            add(SqlTokenKind::Other, begin, i);
        }
    }
    // The flag goes on the last token, whatever its kind, and not on the opening mark. That is
    // enough for scanSql, which asks only whether some token is unclosed.
    if (inRunComment)
        tokens.back().unclosed = true; // the "/*!" token at least is there
    return tokens;
}

ScannedText scanSql(const QString& text, SqlReading reading)
{
    const bool sqlite = reading.dialect == SqlDialect::SQLite;
    ScannedText result;
    ScannedStatement current;
    bool open = false; // current holds a token
    bool onlyParentheses = true;
    TriggerState trigger = TriggerState::Start;
    // Adds one token to the current statement, starting a new one if none is open. Comments do not
    // come through here, so they neither start a statement nor extend its end.
    auto token = [&](qsizetype begin, qsizetype end, ScannedToken::Kind kind) {
        if (!open) {
            current = {};
            current.begin = begin;
            open = true;
            onlyParentheses = true;
        }
        current.end = end;
        current.tokens.push_back({kind, begin, end});
        // keywordAt has to be set before onlyParentheses is cleared below. In "((select 1))" two
        // "(" leave the flag standing and select sets keywordAt to 2; select itself then clears
        // it, so no later word can replace it. A text opening with a number or a quoted token
        // keeps -1.
        if (kind == ScannedToken::Word) {
            if (onlyParentheses)
                current.keywordAt = begin;
            current.words << text.mid(begin, end - begin).toLower();
        }
        if (kind != ScannedToken::Other || text[begin] != '(')
            onlyParentheses = false;
        if (sqlite)
            trigger = nextTriggerState(trigger, kind == ScannedToken::Word ? text.mid(begin, end - begin) : QString());
    };
    for (const SqlToken& scanned : sqlTokens(text, reading)) {
        if (scanned.unclosed)
            result.unclosed = true;
        switch (scanned.kind) {
        case SqlTokenKind::Comment:
            // A run comment's text is tokens of its own; its marks, like
            // every comment, are none.
            break;
        case SqlTokenKind::Word:
            token(scanned.begin, scanned.end, ScannedToken::Word);
            break;
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedName:
            token(scanned.begin, scanned.end, ScannedToken::Quoted);
            break;
        case SqlTokenKind::Number:
        case SqlTokenKind::Other:
            if (text[scanned.begin] != ';') {
                token(scanned.begin, scanned.end, ScannedToken::Other);
            } else if (sqlite && (trigger == TriggerState::Trigger || trigger == TriggerState::Semi)) {
                // Inside a trigger's body: part of the statement.
                token(scanned.begin, scanned.end, ScannedToken::Other);
                // Set after token(), which has just moved the state to Trigger; the other order
                // would lose Semi and the closing "end" would go unnoticed. In "create trigger t
                // ... begin delete from u; end; select 1" the first ";" stays in the body, "end"
                // gives End, and the second ";" closes the statement, so there are two.
                trigger = TriggerState::Semi;
            } else {
                // A ";" with no token before it closes nothing, so ";;" yields no statements.
                if (open)
                    result.statements.push_back(current);
                open = false;
                trigger = TriggerState::Start;
            }
            break;
        }
    }
    // The last statement needs no ";" after it.
    if (open)
        result.statements.push_back(current);
    return result;
}

int statementCount(const QString& text, const SqlReading& reading)
{
    return static_cast<int>(scanSql(text, reading).statements.size());
}

bool maySeveralStatements(const QString& text)
{
    // Looking past the first ";" is enough, as whatever follows a later one follows the first too.
    // True means only perhaps: "select ';x'" gives true though it is one statement.
    const qsizetype semicolon = text.indexOf(';');
    if (semicolon < 0)
        return false;
    for (qsizetype i = semicolon + 1; i < text.size(); ++i) {
        if (!text[i].isSpace())
            return true;
    }
    return false;
}

int statementCount(const QString& text, const QString& dbmsName)
{
    if (const std::optional<SqlReading> reading = readingFor(dbmsName))
        return statementCount(text, *reading);
    // Readings can disagree. In select 'a\'; b' a backslash that escapes keeps everything in one
    // string, which counts 1; a plain backslash lets the string close before the ";", which counts
    // 2. The result is 2.
    int count = 0;
    for (const SqlReading& reading : Readings)
        count = std::max(count, statementCount(text, reading));
    return count;
}

QString soleStatement(const QString& text, const QString& dbmsName)
{
    const std::optional<SqlReading> reading = readingFor(dbmsName);
    if (!reading)
        return text;
    const ScannedText scanned = scanSql(text, *reading);
    // With something left open, the end of the last token is merely the end of the text, so there
    // is no sound place to cut.
    if (scanned.statements.size() != 1 || scanned.unclosed)
        return text;
    // Only the tail is cut; blanks and comments before the statement stay. " select 1; -- x"
    // becomes " select 1".
    return text.left(scanned.statements.front().end);
}

namespace {

// Words no statement that only reads holds, wherever they stand.
bool wordNamesAChange(const QString& word)
{
    // The comparison is case-sensitive, so the word has to arrive in lower case, as
    // ScannedStatement's words do. Words match whole: inserted is not insert.
    static const QStringList changing = {"insert", "update",    "delete", "merge",
                                         "upsert", "returning", "into",   "load_extension"};
    return changing.contains(word);
}

// Whether the statement whose first keyword is the token at first goes on
// to say what it explains (after explain's own words) and that reads: a
// query, or on MariaDB a table (explain t, describe t).
bool explainsARead(const ScannedStatement& statement, std::size_t first, const QString& text, SqlDialect dialect)
{
    static const QStringList options = {"analyze", "analyse", "verbose",     "extended", "partitions",
                                        "format",  "json",    "traditional", "tree"};
    static const QStringList queries = {"select", "with", "values", "table"};
    // Consulted for MariaDB only. There a word missing from this list is taken for a table name
    // and so counts as reading, which means a changing statement that can follow explain has to be
    // listed here.
    static const QStringList changes = {"insert", "update",  "delete",  "replace", "merge",  "call",  "do",  "set",
                                        "load",   "handler", "execute", "declare", "create", "alter", "drop"};
    const std::vector<ScannedToken>& tokens = statement.tokens;
    // Skips option words, "=" and everything inside parentheses, then judges the first token left.
    // "explain (analyze, format json) select 1" stops at select and reads; "explain analyze delete
    // from t" stops at delete and is refused.
    std::size_t i = first + 1;
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        const ScannedToken& token = tokens[i];
        const QString word = text.mid(token.begin, token.end - token.begin).toLower();
        if (token.kind == ScannedToken::Other && word == "(") {
            ++depth;
        } else if (token.kind == ScannedToken::Other && word == ")" && depth > 0) {
            --depth;
        } else if (depth > 0 || (token.kind == ScannedToken::Word && options.contains(word))
                   || (token.kind == ScannedToken::Other && word == "=")) {
            // PostgreSQL's (analyze, format json) and MariaDB's format=json.
        } else {
            break;
        }
    }
    // Nothing but options, or one parenthesis that took in the rest: there is nothing to judge, so
    // it does not count as a read.
    if (i >= tokens.size())
        return false;
    const ScannedToken& what = tokens[i];
    const QString word = text.mid(what.begin, what.end - what.begin).toLower();
    // The kind is checked along with the text, so a quoted name spelled select is not mistaken for
    // a query.
    if (what.kind == ScannedToken::Word && queries.contains(word))
        return true;
    // MariaDB explains or describes a table named after the keyword.
    return dialect == SqlDialect::MariaDB
        && (what.kind == ScannedToken::Quoted || (what.kind == ScannedToken::Word && !changes.contains(word)));
}

} // namespace

bool recordSourceMayChange(const QString& recordSource)
{
    if (keywordNamesAChange(recordSource))
        return true;
    // One reading that finds a change is enough. The keyword list is applied to the leading word
    // alone because it holds words such as "end", which a plain query can contain in a CASE; the
    // shorter list of wordNamesAChange is applied to every word. "with d as (delete from t
    // returning id) select * from d" is caught by delete, while "select 'delete'" passes.
    for (const SqlReading& reading : Readings) {
        if (keywordNamesAChange(recordSource, reading))
            return true;
        for (const ScannedStatement& statement : scanSql(recordSource, reading).statements) {
            for (const QString& word : statement.words) {
                if (wordNamesAChange(word))
                    return true;
            }
        }
    }
    return false;
}

bool recordSourceOnlyReads(const QString& recordSource, const SqlReading& reading)
{
    const ScannedText scanned = scanSql(recordSource, reading);
    // A text of blanks, finished comments and stray ";" runs nothing and passes. An unclosed
    // comment does not, nor does a text of two or more statements.
    if (scanned.statements.size() != 1)
        return scanned.statements.empty() && !scanned.unclosed;
    const ScannedStatement& statement = scanned.statements.front();
    // PostgreSQL's read-only transaction refuses a change inside a query
    // itself, with its own message; MariaDB's lets "into outfile" write.
    if (reading.dialect == SqlDialect::MariaDB) {
        for (const QString& word : statement.words) {
            if (wordNamesAChange(word))
                return false;
        }
    }
    if (statement.keywordAt < 0)
        return false;
    // Turns keywordAt, a text position, into a token index. The search needs no bounds check,
    // since keywordAt is copied from the begin of a token in this same list.
    std::size_t first = 0;
    while (statement.tokens[first].begin != statement.keywordAt)
        ++first;
    const ScannedToken& keyword = statement.tokens[first];
    const QString word = recordSource.mid(keyword.begin, keyword.end - keyword.begin).toLower();
    // A list of what is allowed: a keyword not known here is refused, whereas
    // recordSourceMayChange lets an unknown one through.
    static const QStringList reads = {"select", "with", "values", "table", "show"};
    if (reads.contains(word))
        return true;
    if (word == "explain" || (reading.dialect == SqlDialect::MariaDB && (word == "describe" || word == "desc")))
        return explainsARead(statement, first, recordSource, reading.dialect);
    return false;
}

QString firstWord(const QString& statement)
{
    // A text that begins with a space gives an empty word, and isActionStatement and
    // isTransactionStatement are then false. Leading spaces have to be stripped before asking.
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
    // For "start  transaction;" the word is start, the rest is "  transaction;", and stripBlanks
    // with bareWord reduce that to transaction. Without stripBlanks the rest would begin with a
    // space and its first word would be empty.
    const QString word = bareWord(statement);
    if (word == "begin" || word == "commit" || word == "rollback" || word == "end" || word == "savepoint"
        || word == "release")
        return true;
    // "start" alone names nothing; only "start transaction" opens one.
    return word == "start" && bareWord(stripBlanks(statement.mid(firstWord(statement).size()))) == "transaction";
}

QString leadingKeyword(const QString& statement, const SqlReading& reading)
{
    const ScannedText scanned = scanSql(statement, reading);
    if (scanned.statements.empty() || scanned.statements.front().keywordAt < 0)
        return {};
    const qsizetype begin = scanned.statements.front().keywordAt;
    qsizetype end = begin;
    // Takes letters only, so the result can be shorter than the scanned word: set_x gives set.
    while (end < statement.size() && statement[end].isLetter())
        ++end;
    return statement.mid(begin, end - begin);
}

QString leadingKeyword(const QString& statement) { return leadingKeyword(statement, SqlReading{}); }

bool keywordNamesAChange(const QString& statement, const SqlReading& reading)
{
    static const QStringList changing = {"insert", "update",   "delete",   "merge",     "upsert",  "replace", "drop",
                                         "create", "alter",    "truncate", "rename",    "grant",   "revoke",  "comment",
                                         "copy",   "vacuum",   "reindex",  "cluster",   "refresh", "lock",    "begin",
                                         "commit", "rollback", "end",      "savepoint", "release", "start",   "set",
                                         "reset",  "discard",  "do",       "load",      "import",  "attach",  "detach",
                                         "pragma", "call"};
    // An empty keyword is not on the list, so a text without a leading keyword is reported as no
    // change.
    return changing.contains(leadingKeyword(statement, reading).toLower());
}

bool keywordNamesAChange(const QString& statement) { return keywordNamesAChange(statement, SqlReading{}); }

bool runsOnOwnConnection(const QString& statement)
{
    return isActionStatement(statement) || isTransactionStatement(statement);
}

QString tableNameIn(const QString& statement)
{
    // Group 1 is the whole name; groups 2 to 5 are its contents in brackets, double quotes,
    // backticks or bare, and just one of them takes part in a match. "from [Order Details]" gives
    // Order Details and "from dbo.t;" gives dbo.t. A "(" after from fits none of them, so "select
    // * from (select * from t)" moves on to the inner from and gives t.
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
    // For a text of spaces alone this loop runs begin up to end, the next does nothing, and the
    // result is empty.
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace fq
