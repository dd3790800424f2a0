#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fq {

// The one SQL scanner, one reading per database, each as that server's own
// lexer reads a text: what can hide a ";" or a word there, and where a
// statement ends. Not a parser: it splits a text into statements at the
// semicolons outside strings, quoted names and comments and lists each
// statement's tokens.
//
// PostgreSQL (scan.l): '' strings, with backslash escapes in E'' strings
// and, where standard_conforming_strings is off, in every '' string;
// B'' and X'' strings, which end at their first quote; U&'' and U&"";
// "" names; $$ and $tag$ quotes, a tag being letters, "_", digits (not
// first) and any character past ASCII; "--" comments and nested /* */
// comments. A name goes on through "$" and digits, so "a$b$" quotes nothing.
// MariaDB: '' and "" strings with backslash escapes (unless sql_mode has
// NO_BACKSLASH_ESCAPES; with ANSI_QUOTES "" holds a name), `` names; "#"
// comments, "-- " only with a blank or control character after the dashes,
// /* */ comments that do not nest, and "/*!" or "/*M!" comments, whose text
// the server runs (whatever version follows the "!": a reading that never
// hides what some server runs).
// SQLite (tokenize.c): '' strings without escapes, "", [] and `` names,
// "--" and /* */ comments that do not nest, $name, @name, :name and #name
// parameters (a $name(...) one holds what its parentheses hold), and a
// CREATE TRIGGER's ";" inside its BEGIN ... END, as sqlite3_complete reads it.
enum class SqlDialect { PostgreSQL, MariaDB, SQLite };
struct SqlReading {
    SqlDialect dialect = SqlDialect::PostgreSQL;
    // PostgreSQL: standard_conforming_strings is off. MariaDB: sql_mode
    // lacks NO_BACKSLASH_ESCAPES (so the default is true there).
    bool backslashEscapes = false;
    bool ansiQuotes = false; // MariaDB: "" holds a name
    bool operator==(const SqlReading&) const = default;
};
// A session's reading: PostgreSQL's from standard_conforming_strings,
// MariaDB's from its sql_mode (a comma-separated list, any case).
SqlReading postgresReading(bool standardConformingStrings = true);
SqlReading mariadbReading(const QString& sqlMode = {});
SqlReading sqliteReading();
// The reading of the database named dbmsName (SQL_DBMS_NAME: "PostgreSQL",
// "SQLite", "MySQL", "MariaDB"), in its default session; none for others.
std::optional<SqlReading> readingFor(const QString& dbmsName);
// The one reading a text is shown or split in on the database named
// dbmsName: readingFor's, and for a database without one, SQLite's where
// names go in brackets (Microsoft SQL Server, ACCESS), PostgreSQL's
// default otherwise.
SqlReading sqlReadingFor(const QString& dbmsName);
// Every reading statementCount and recordSourceMayChange take together
// when the database is not known.
const std::vector<SqlReading>& everyReading();

// The scanner's tokens, for what shows a statement's parts (the
// highlighter) and what splits a text (scanSql). Blanks are none; every
// other character belongs to exactly one token, a ";" being one of its own.
// A "/*!" that opens a comment MariaDB runs, and the "*/" that closes it,
// are comment tokens; the text between them is tokens of its own.
enum class SqlTokenKind { Word, Number, String, QuotedName, Comment, Other };
struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Other;
    qsizetype begin = 0;
    qsizetype end = 0;     // past its last character
    bool unclosed = false; // a string, quoted name or comment the text ends inside
};
std::vector<SqlToken> sqlTokens(const QString& text, SqlReading reading = {});

struct ScannedToken {
    enum Kind { Word, Quoted, Other };
    Kind kind = Other;
    qsizetype begin = 0;
    qsizetype end = 0;
};
struct ScannedStatement {
    qsizetype begin = 0;  // where its first token starts
    qsizetype end = 0;    // past its last token (the ";" not included)
    QStringList words;    // bare words in lower case, in order
    std::vector<ScannedToken> tokens;
    // Where its first word starts when only "(" come before it; else -1.
    qsizetype keywordAt = -1;
};
struct ScannedText {
    // Statements that hold a token; blanks, comments and stray ";" are none.
    std::vector<ScannedStatement> statements;
    // A string, quoted name or comment left open at the end.
    bool unclosed = false;
};
ScannedText scanSql(const QString& text, SqlReading reading = {});

// How many statements a text holds as the database named dbmsName reads it
// (see readingFor), or as reading says. For any other database, or none
// named, the most that any reading finds, so that no database's reading of
// a string or comment hides a second statement from the count.
int statementCount(const QString& text, const QString& dbmsName = {});
int statementCount(const QString& text, const SqlReading& reading);
// Whether text could hold more than one statement in any reading: false
// when no ";" in it is followed by anything but blanks, for only a ";" ends
// a statement. Cheaper than the count, and never false where it is above one.
bool maySeveralStatements(const QString& text);

// The one statement a text holds, as the database named dbmsName reads it
// (see statementCount), without the ";", blanks and comments after it: for
// a driver that refuses those (the SQLite ODBC driver), or a statement
// that goes inside another. The text as it is when it holds none, or more
// than one, or the database is none of those statementCount knows.
QString soleStatement(const QString& text, const QString& dbmsName);

// Whether a server (PostgreSQL, MariaDB) may run a record source on a
// read-only connection: it is one statement whose first keyword reads
// (select, with, values, table, show; explain, describe or desc of one of
// those or of a table, never of a change: "explain analyze" runs what it
// explains), and on MariaDB no word of it names a change
// (recordSourceMayChange's: "into outfile" writes a file in a read-only
// transaction; PostgreSQL's refuses a WITH that deletes or a SELECT INTO).
// Everything else (call, do, set, begin, ...) is refused: a procedure or a
// session setting cannot be proven to leave the database as it was.
bool recordSourceOnlyReads(const QString& recordSource, const SqlReading& reading);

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

// The first keyword of a statement, past blanks, parentheses and comments
// (as PostgreSQL reads them, or as reading says), as written; empty when
// there is none (the text opens with something else: a string, a quoted
// name, a number).
QString leadingKeyword(const QString& statement);
QString leadingKeyword(const QString& statement, const SqlReading& reading);

// Whether a statement's first keyword says it changes the database, so a
// read-only connection refuses it before it runs. Not a parser: what it
// misses is still rolled back.
bool keywordNamesAChange(const QString& statement);
bool keywordNamesAChange(const QString& statement, const SqlReading& reading);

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
