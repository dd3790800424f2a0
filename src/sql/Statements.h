#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

// The one SQL scanner. It knows what can hide a ";" or a word: single-quoted
// strings ('it''s', and E'it\'s' with backslash escapes), double-quoted
// identifiers, [bracketed] and `backquoted` names, "--" and "/* */"
// comments (nested, as PostgreSQL takes them), MySQL's "#" comments and
// "/*! */" comments, whose text the server runs, and PostgreSQL's dollar
// quotes ($$...$$, $tag$...$tag$). Not a parser: it
// splits a text into statements at the semicolons outside all of these and
// lists each statement's bare words.
struct ScannedStatement {
    qsizetype begin = 0;  // where its first token starts
    qsizetype end = 0;    // past its last token (the ";" not included)
    QStringList words;    // bare words in lower case, in order
    // Where its first word starts when only "(" come before it; else -1.
    qsizetype keywordAt = -1;
};
struct ScannedText {
    // Statements that hold a token; blanks, comments and stray ";" are none.
    std::vector<ScannedStatement> statements;
    // A string, quoted name or comment left open at the end.
    bool unclosed = false;
};
// How the text is read where databases differ. The default is PostgreSQL's
// reading; MySQL escapes with a backslash in every string, takes "#" to
// the end of the line as a comment and runs what "/*!" or "/*M!" (with a
// version or not) holds up to its "*/", and neither it nor SQLite nests
// comments or knows dollar quotes.
struct SqlReading {
    bool backslashEscapes = false;
    bool nestedComments = true;
    bool dollarQuotes = true;
    bool escapeStrings = true;  // E'...' takes backslash escapes
    bool hashComments = false;  // "#" comments to the end of the line
    bool runComments = false;   // "/*! ... */" is read as statement text
    // Where a name may be quoted: [name] and `name`. Both by default, so that
    // no database's quoting hides a ";" or a word from the split.
    bool bracketNames = true;
    bool backtickNames = true;
    // "..." is a string (MySQL without ANSI_QUOTES), not a quoted name. It
    // changes only how the token is called, never where it ends.
    bool doubleQuotedStrings = false;
};
ScannedText scanSql(const QString& text, SqlReading reading = {});

// The scanner's tokens, for what shows a statement's parts (the highlighter).
// Blanks are none; every other character belongs to exactly one token. A
// "/*!" that opens a comment the server runs, and the "*/" that closes it,
// are comment tokens; the text between them is tokens of its own.
enum class SqlTokenKind { Word, Number, String, QuotedName, Comment, Other };
struct SqlToken {
    SqlTokenKind kind;
    qsizetype begin;
    qsizetype end;         // past its last character
    bool unclosed = false; // a string, quoted name or comment the text ends inside
};
std::vector<SqlToken> sqlTokens(const QString& text, SqlReading reading = {});

// How the database named dbmsName (SQL_DBMS_NAME: "PostgreSQL", "SQLite",
// "MySQL", "MariaDB", "Microsoft SQL Server", "ACCESS") reads a statement,
// names quoted as it quotes them; the default reading for any other.
SqlReading sqlReadingFor(const QString& dbmsName);

// How many statements a text holds as the database named dbmsName reads it
// (SQL_DBMS_NAME: "PostgreSQL", "SQLite", "MySQL", ...). For any other
// database, or none named, the most that any of the readings above finds,
// so that no database's reading of a string or comment hides a second
// statement from the count.
int statementCount(const QString& text, const QString& dbmsName = {});

// The one statement a text holds, as the database named dbmsName reads it
// (see statementCount), without the ";", blanks and comments after it: for
// a driver that refuses those (the SQLite ODBC driver), or a statement
// that goes inside another. The text as it is when it holds none, or more
// than one, or the database is none of those statementCount knows.
QString soleStatement(const QString& text, const QString& dbmsName);

// Whether a record source may change the database, as far as the scanner
// can tell before it is sent: its first keyword names a change
// (keywordNamesAChange), or a word anywhere outside strings, quoted names
// and comments does (a WITH whose body deletes, "returning", "select ...
// into", "load_extension"). Used where the database cannot say itself.
bool recordSourceMayChange(const QString& recordSource);

// The first word of a statement: the text before the first blank (a space;
// tabs and line breaks do not end it), in lower case. A statement with no
// blank at all is taken whole as its first word.
QString firstWord(const QString& statement);

// The first keyword of a statement, past blanks, parentheses and "--" and
// "/* */" comments, as written; empty when there is none (the text opens
// with something else: a string, a quoted name, a number).
QString leadingKeyword(const QString& statement);

// Whether a statement's first keyword says it changes the database, so a
// read-only connection refuses it before it runs. Not a parser: what it
// misses is still rolled back.
bool keywordNamesAChange(const QString& statement);

// Whether a statement runs on a connection of its own ("insert", "delete",
// "update") rather than becoming the grid's record source.
bool isActionStatement(const QString& statement);

// Whether a statement begins, ends or marks a transaction ("begin",
// "commit", "rollback", "end", "savepoint", "release", "start transaction").
// Such a statement must run where the action statements run, or the
// transaction it controls would not be theirs.
bool isTransactionStatement(const QString& statement);

// Whether a statement runs on the runner's own connection rather than
// becoming the grid's record source: an action or a transaction statement.
bool runsOnOwnConnection(const QString& statement);

// The name of the first table a statement reads, as written after its first
// "from" without its brackets or quotes; empty when there is none.
QString tableNameIn(const QString& statement);

// Strips leading and trailing blanks (spaces only; tabs stay).
QString stripBlanks(const QString& text);

} // namespace fq
