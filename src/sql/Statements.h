#pragma once

#include <QString>

namespace fq {

// The first word of a statement: the text before the first blank (a space;
// tabs and line breaks do not end it), in lower case. A statement with no
// blank at all is taken whole as its first word.
QString firstWord(const QString& statement);

// The first keyword of a statement, past blanks, parentheses and "--" and
// "/* */" comments, as written; empty when there is none.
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
