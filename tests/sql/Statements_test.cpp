/*
 * Pins down how SQL text is cut into words, tokens and statements, and how those pieces decide
 * whether a text changes data or only reads. Tables of inputs with their expected answers drive
 * the larger tests, and the input is printed when an expectation fails. The early tests cover
 * simple looks at words and blanks. The later ones give the same kind of text to a scanner that
 * takes a database's reading, so one text can have different right answers. Without a named
 * database, the count has to hold for the least favourable reading. The tests share no fixture or
 * state, so each can run alone and in any order.
 */
#include "sql/Statements.h"

#include <gtest/gtest.h>

using namespace fq;

// The first word comes back in lower case and is cut at the first blank, with nothing trimmed
// before it. Classification rests on that word as a whole: "update\nt set a = 1" yields
// "update\nt", which is not "update", so the statement is not an action.
TEST(Statements, FirstWordAndClassification)
{
    struct Case {
        const char* statement;
        // Given in lower case even where the statement is not: "UPDATE t set a = 1" must yield
        // "update".
        const char* firstWord;
        bool action;
    };
    const Case cases[] = {
        {"insert into t values (1)", "insert", true},
        {"UPDATE t set a = 1", "update", true},
        {"Delete from t", "delete", true},
        {"select * from t", "select", false},
        {"update\nt set a = 1", "update\nt", false},   // only a blank ends the first word
        {"update\tt set a = 1", "update\tt", false},
        {"vacuum", "vacuum", false},                   // no blank: the whole statement
        {"DELETE", "delete", true},
        {"\t\t", "\t\t", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstWord(QString::fromUtf8(c.statement)), QString::fromUtf8(c.firstWord)) << c.statement;
        EXPECT_EQ(isActionStatement(QString::fromUtf8(c.statement)), c.action) << c.statement;
    }
}

// Keywords match in any case and as whole words, with a closing semicolon ignored, so "commit;"
// counts and "beginning" does not. "start" needs "transaction" after it, however many blanks lie
// between them.
TEST(Statements, TransactionStatementsRunOnTheOwnConnection)
{
    struct Case {
        const char* statement;
        bool transaction;
    };
    // No row here may be an insert, update or delete: the loop expects both functions to give the
    // same answer, and an action statement runs on the own connection without being a transaction
    // statement.
    const Case cases[] = {
        {"begin", true},
        {"BEGIN TRANSACTION", true},
        {"commit;", true},
        {"Rollback to savepoint a", true},
        {"end", true},
        {"savepoint a", true},
        {"release savepoint a", true},
        {"start transaction", true},
        {"START  TRANSACTION;", true},
        {"start", false},
        {"start something", false},
        {"beginning", false},
        {"begin\ntransaction", false},  // only a blank ends the first word
        {"select * from t", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        EXPECT_EQ(isTransactionStatement(statement), c.transaction) << c.statement;
        EXPECT_EQ(runsOnOwnConnection(statement), c.transaction) << c.statement;
    }
    // Action statements keep their own name and also run on the own connection.
    EXPECT_FALSE(isActionStatement("commit"));
    EXPECT_TRUE(runsOnOwnConnection("delete from t"));
}

TEST(Statements, StripBlanksRemovesSpacesOnly)
{
    EXPECT_EQ(stripBlanks("  select 1  "), "select 1");
    // Trimming stops at the first character that is not a blank. From "\tselect 1\t " only the
    // last blank goes, because the tab before it ends the trimming, and the leading tab stays for
    // the same reason.
    EXPECT_EQ(stripBlanks("\tselect 1\t "), "\tselect 1\t");
    EXPECT_EQ(stripBlanks("   "), "");
}

// Unlike the first word, the leading keyword is found past line breaks, tabs, opening parentheses
// and any run of comments, and it keeps the case it was typed in. A text that ends before any
// word, or whose comment never closes, gives an empty keyword, and that names no change.
TEST(Statements, TheLeadingKeywordLiesPastBlanksParenthesesAndComments)
{
    struct Case {
        const char* statement;
        const char* keyword;
        // Judged from the leading keyword alone, so a statement that opens with "with" is false
        // here whatever follows. Changes further inside are the business of recordSourceMayChange.
        bool namesAChange;
    };
    const Case cases[] = {
        {"select * from t", "select", false},
        {"  ((select 1))", "select", false},
        {"\n\tDELETE from t", "DELETE", true},
        {"-- a note\nupdate t set x = 1", "update", true},
        {"/* c */ attach database 'new.db' as x", "attach", true},
        {"/**/drop table t", "drop", true},
        {"/* one */ -- two\n /* three */ with x as (select 1) select * from x", "with", false},
        {"/* never closed", "", false},
        {"-- only a comment", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        EXPECT_EQ(leadingKeyword(statement), QString::fromUtf8(c.keyword)) << c.statement;
        EXPECT_EQ(keywordNamesAChange(statement), c.namesAChange) << c.statement;
    }
}

// Square brackets, double quotes and backquotes are taken off the name, and blanks inside them are
// kept. With several tables only the first counts, a closing semicolon is not part of the name,
// and a text without "from" gives an empty one.
TEST(Statements, TheTableNameIsTheFirstAfterFrom)
{
    const std::pair<const char*, const char*> cases[] = {
        {"select * from [customers]", "customers"},
        {"select * from [supplier contacts]", "supplier contacts"},
        {"SELECT id FROM \"Order Lines\" where x = 1", "Order Lines"},
        {"select * from `t`", "t"},
        {"select a, b from orders, products", "orders"},
        {"select 1", ""},
        {"delete from t;", "t"},
    };
    for (const auto& [statement, table] : cases)
        EXPECT_EQ(tableNameIn(QString::fromUtf8(statement)), QString::fromUtf8(table)) << statement;
}

TEST(Statements, TheScannerCountsStatementsPastWhatHidesASemicolon)
{
    struct Case {
        const char* text;
        // Pieces that hold only blanks or comments are not counted: "select 1; ;; -- done" is 1,
        // and a text of nothing but semicolons and comments is 0.
        int count;
    };
    const Case cases[] = {
        {"select 1", 1},
        {"select 1;", 1},
        {"select 1; ;; -- done\n", 1},
        {"", 0},
        {" ; -- nothing\n /* at all */ ;", 0},
        {"select * from t; commit; begin read write; delete from victim; commit", 5},
        {"/* report */ commit; begin read write; delete from victim; commit; select 1", 5},
        {"select 'a;b', \"c;d\" from t", 1},
        // Brackets quote nothing on PostgreSQL, backquotes nothing there either.
        {"select 'a;b', \"c;d\", [e;f], `g;h` from t", 3},
        {"select 'it''s; fine'", 1},
        {"select $$ ; $$, $body$ ; $ ; $body$", 4}, // 1 as PostgreSQL reads it
        {"select $1; select 2", 2},                 // a parameter, not a dollar quote
        {"select a$b; select 2", 2},                // a $ inside a name opens nothing
        {"select 1 /* ; */ -- ;\n", 1},
        {"select 1 /* /* */ ; */", 2},                // 1 nested, as PostgreSQL reads it
        {"select 1 /* /* */ ; delete from t; */", 3}, // not nested, as SQLite reads it
        {"select E'it''s; fine'", 1},
        // PostgreSQL reads one statement, others two: the larger count stands.
        // MariaDB without backslash escapes: "--'" is no comment, and opens a string.
        {"select E'\\'; delete from t; --'", 3},
        {"select e 'x\\'; delete from t; --'", 3}, // not an E'' string
        {"select '\\''; delete from t; -- '", 2},  // MySQL's backslash escapes
        {"select 'never closed; delete from t", 1},
        // MySQL's "#" comment hides the quote that would open a string.
        {"select 1 # it's\n; delete from t", 2},
        // MySQL runs what "/*!" holds.
        {"select 1 /*! ; delete from t */", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statementCount(QString::fromUtf8(c.text)), c.count) << c.text;
        // The quick look that spares the count never passes a text of several.
        if (c.count > 1) {
            // The quick look may err in one direction only. A true for a single statement merely
            // costs a full count, but a false for several would skip the count that finds them.
            EXPECT_TRUE(maySeveralStatements(QString::fromUtf8(c.text))) << c.text;
        }
    }
    // The expected value is worked out from the text itself: true only for the row that contains
    // ';' in quotes. The quick look does not read quotes, so it reports that single statement as
    // possibly several, while a last semicolon followed by blanks and line breaks must not raise
    // it.
    for (const char* one : {"select 1", "select 1;", "select 1 ;  \r\n", "select ';'"})
        EXPECT_EQ(std::string(one).find("';'") != std::string::npos, maySeveralStatements(QString::fromUtf8(one))) << one;

    // Each database by its own reading.
    struct ByDatabase {
        const char* dbms;
        const char* text;
        int count;
    };
    const ByDatabase readings[] = {
        {"PostgreSQL", "select $$ ; $$, $body$ ; $ ; $body$", 1},
        {"PostgreSQL", "select E'\\'; delete from t; --'", 1},
        {"PostgreSQL", "select 1 /* /* */ ; delete from t; */", 1},
        {"PostgreSQL", "select '\\'; delete from t; -- '", 2},
        {"SQLite", "select 1 /* /* */ ; delete from t; */", 3},
        {"SQLite", "select E'\\'; delete from t; --'", 2},
        {"MySQL", "select '\\''; delete from t; -- '", 2},
        {"MySQL", "select 'a\\';b'", 1},
        {"MySQL", "select 1 # it's\n; delete from t", 2},
        {"MySQL", "select '#'; select 2 # ;", 2},
        {"PostgreSQL", "select 1 # 2; select 3", 2},  // "#" is an operator there
        {"PostgreSQL", "select 1 # it's\n; delete from t", 1},
        {"MySQL", "select 1 /*! ; delete from t */", 2},
        {"MySQL", "select 1 /*!50000 ; delete from t */", 2},
        {"MySQL", "select 1 /*M!100100; delete from t */ ; select 3", 3},
        {"MySQL", "select 1 /*!; select ';*/' */ ; select 3", 3},
        {"MySQL", "select 1 /*+ ; no_index(t) */", 1},  // a hint, not run
        {"MySQL", "select 1 /*! , 2 /*! ; delete from t */ ; select 3", 3},  // they do not nest
        {"MySQL", "select 1 /* ; */ */ ; select 2", 2},
        {"PostgreSQL", "select 1 /*! ; delete from t */", 1},
        {"SQLite", "select 1 /*! ; delete from t */", 1},
    };
    for (const ByDatabase& c : readings) {
        EXPECT_EQ(statementCount(QString::fromUtf8(c.text), c.dbms), c.count) << c.dbms << ": " << c.text;
        if (c.count > 1) {
            EXPECT_TRUE(maySeveralStatements(QString::fromUtf8(c.text))) << c.dbms << ": " << c.text;
        }
    }
}

// When the text holds exactly one statement, the result ends with that statement's last character:
// the semicolon, later comments and the blanks before them go, while a comment in front stays.
// Otherwise the text comes back unchanged, so a caller cannot tell from the result alone that
// there was more than one statement.
TEST(Statements, TheSoleStatementLeavesWhatFollowsItsEnd)
{
    struct Case {
        const char* text;
        const char* dbms;
        const char* sole;
    };
    const Case cases[] = {
        {"select 1", "SQLite", "select 1"},
        {"select 1;", "SQLite", "select 1"},
        {"select 1 ; -- as typed\n", "SQLite", "select 1"},
        {"/* note */ select 1; /* after */", "SQLite", "/* note */ select 1"},
        {"select ';' from t;;", "SQLite", "select ';' from t"},
        {"select 1 # mysql's comment", "MySQL", "select 1"},
        {"select $$;$$;", "PostgreSQL", "select $$;$$"},
        // Left as it is: two statements, none, a comment left open, or a database no reading is known for.
        {"select 1; select 2", "SQLite", "select 1; select 2"},
        {" ; ", "SQLite", " ; "},
        {"select 1; /* open", "SQLite", "select 1; /* open"},
        {"select 1;", "Oracle", "select 1;"},
    };
    // The semicolon in ';' must not be taken for the end: "select ';' from t;;" loses only its
    // last two characters.
    for (const Case& c : cases)
        EXPECT_EQ(fq::soleStatement(c.text, c.dbms).toStdString(), c.sole) << c.text << " on " << c.dbms;
}

TEST(Statements, ARecordSourceMayChangeWhereverItsWordsSaySo)
{
    struct Case {
        const char* text;
        bool mayChange;
    };
    // The harmless rows matter as much as the others: "replace" used as a function and "delete"
    // inside a string must stay false, or ordinary queries would be taken for changes.
    const Case cases[] = {
        {"select * from t", false},
        {"select replace(name, 'a', 'b') from t", false},
        {"select 'delete', \"update\" from t -- delete\n", false},
        {"select [insert] from t", true}, // a bare word on PostgreSQL and MariaDB
        {"with x as (select 1) select * from x", false},
        {"explain select 1", false},
        {"with x as (select 1) delete from t returning *", true},
        {"with gone as (delete from t returning *) select * from gone", true},
        {"/* c */ attach database 'new.db' as x", true},
        {"/**/ drop table t", true},
        {"/**/ create table t2 (a)", true},
        {"select load_extension('evil.so')", true},
        {"SELECT Load_Extension('evil.so')", true},
        {"select * into t2 from t", true},
        {"select * from t for update", true},
        {"(((delete from t)))", true},
        {"/*! delete from t */ select 1", true},
        {"select 1 /*!50000 , (select 1 into @x) */", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordSourceMayChange(QString::fromUtf8(c.text)), c.mayChange) << c.text;
}

// Each server's own lexer decides where a statement ends; a reading that
// differs from it by one character lets a second statement through.
TEST(Statements, EachDatabaseIsReadAsItsOwnLexerReadsIt)
{
    // Holds a complete reading rather than a database name, because server settings such as the
    // SQL mode change how one and the same database reads a text.
    struct Case {
        SqlReading reading;
        const char* text;
        int count;
    };
    const SqlReading postgres = postgresReading();
    // The argument turns standard_conforming_strings off. Then \' no longer ends a string: in the
    // long victim row '\'' is a complete string, the five semicolons lie in the open, and the
    // count is 6. With the setting on, '' is a doubled quote, the string runs on to the next
    // select, and the count is 1.
    const SqlReading postgresOff = postgresReading(false);
    const SqlReading mariadb = mariadbReading();
    const SqlReading sqlite = sqliteReading();
    // Where a token ends decides whether the quote after it opens a string. In "select a$€$';' as
    // x" the name takes in "a$€$", so ';' is a plain string and the count is 1. In a SQLite
    // trigger the semicolons between begin and end belong to the body, and the end of a "case"
    // must not close that body, or the semicolon after it would split the trigger.
    const Case cases[] = {
        // PostgreSQL takes any character past ASCII in a dollar quote's tag.
        {postgres, "select $€$'$€$ as x; commit; begin read write; delete from victim; commit; select $€$'$€$ as x", 6},
        {postgres, "select $€$;$€$", 1},
        {postgres, "select $tag_1$;$tag_1$", 1},
        {postgres, "select $1tag$;", 1},      // a parameter: "1tag" is no tag
        {postgres, "select 1$a$;$a$", 1},     // a number ends at its digits
        {postgres, "select a$€$';' as x", 1}, // a name goes on through "$"
        {postgres, "select x$€$'; select 2", 1},
        // standard_conforming_strings off: a backslash escapes in every string.
        {postgres, "select '\\'' as x; commit; begin read write; delete from victim; commit; select '\\'' as x", 1},
        {postgresOff, "select '\\'' as x; commit; begin read write; delete from victim; commit; select '\\'' as x", 6},
        {postgres, "select E'\\';'", 1},
        {postgres, "select B'01''; select 2'", 1}, // a bit string ends at its quote, then a plain one
        {postgres, "select U&'\\0041'';'", 1},
        {postgres, "select U&\"a;\" from t", 1},
        // A string goes on after a line break: an E'' one with its escapes.
        {postgres, "select E'a'\n'\\'; select 2'", 1},
        {postgres, "select E'a' '\\'; select 2'", 2},
        {postgres, "select 1 /* /* */ ; */", 1},
        {postgres, "select 1 -- x\r; select 2", 2},
        {postgres, "select 1 # 2; select 3", 2},
        // MariaDB nests no comment and needs a blank after "--".
        {mariadb, "/* /* */ set global max_connections=12", 1},
        {mariadb, "select 1 /* /* */ ; select 2 */", 2},
        {mariadb, "select 1--1; delete from victim", 2},
        {mariadb, "select 1-- ; delete from victim", 1},
        {mariadb, "select 1--\t; delete from victim", 1},
        {mariadb, "select 1 # ;\n; select 2", 2},
        {mariadb, "select 'a\\';b'", 1},
        {mariadbReading("NO_BACKSLASH_ESCAPES"), "select 'a\\';b'", 2},
        {mariadb, "select \"a\\\";b\"", 1},
        {mariadbReading("ANSI_QUOTES"), "select \"a\\\";b\"", 2},
        {mariadb, "select [a;b]", 2},
        {mariadb, "select `a;``b`", 1},
        {mariadb, "select 1 /*!; select 2 */", 2},
        // SQLite: no nesting, three kinds of quoted names, parameters.
        {sqlite, "/* /* */ attach database 'new.db' as y", 1},
        {sqlite, "select 1 /* /* */ ; select 2 */", 2},
        {sqlite, "select [a;b], `c;d`, \"e;f\"", 1},
        {sqlite, "select '\\'; select 2", 2},
        {sqlite, "select $a(';) ; select 2", 2}, // the parameter holds the quote
        {sqlite, "select :a::b; select 2", 2},
        {sqlite, "select 1 -- x\r; select 2", 1},
        {sqlite, "create trigger t after insert on a begin delete from b; select 1; end; select 2", 2},
        {sqlite, "create temp trigger t after insert on a begin select case when 1 then 2 end; end", 1},
        {sqlite, "create table t (a); select 1", 2},
    };
    // The failure message names the dialect and the escape setting as well, because the same text
    // appears under more than one reading and would not identify its row.
    for (const Case& c : cases)
        EXPECT_EQ(statementCount(QString::fromUtf8(c.text), c.reading), c.count)
            << static_cast<int>(c.reading.dialect) << " " << c.reading.backslashEscapes << ": " << c.text;
}

// The opposite approach to recordSourceMayChange: a statement passes only if its kind is known to
// read, so an unfamiliar one such as "call" or "handler" is refused without being listed as a
// change. More than one statement is refused too, even when each of them reads.
TEST(Statements, OnAServerOnlyAStatementThatReadsIsARecordSourceThatOnlyReads)
{
    struct Case {
        const char* text;
        bool postgres;
        bool mariadb;
    };
    const Case cases[] = {
        {"select * from t", true, true},
        {"  (select 1) union (select 2)", true, true},
        {"with x as (select 1) select * from x", true, true},
        {"values (1)", true, true},
        {"table t", true, true},
        {"show tables", true, true},
        {"/* note */ select 1", true, true},
        {"explain select 1", true, true},
        {"explain analyze select 1", true, true},
        {"explain (analyze, format json) select 1", true, true},
        {"explain format=json select 1", true, true},
        {"describe t", false, true},
        {"desc `t`", false, true},
        {"explain t", false, true},
        {"explain analyze delete from t", false, false},
        {"explain (analyze) delete from t", false, false},
        {"explain update t set a = 1", false, false},
        {"explain execute p", false, false},
        {"explain", false, false},
        {"call p()", false, false},
        {"do $$ begin delete from t; end $$", false, false},
        {"set global max_connections = 12", false, false},
        {"/* /* */ set global max_connections=12", false, false},
        {"begin not atomic delete from t; end", false, false},
        {"analyze select 1", false, false},
        {"handler t open", false, false},
        {"delete from t", false, false},
        // PostgreSQL's read-only transaction refuses these itself.
        {"select * into outfile '/tmp/x' from t", true, false},
        {"with d as (delete from t returning *) select * from d", true, false},
        {"'select'", false, false},
        {"select 1; select 2", false, false},
        {"", true, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(recordSourceOnlyReads(text, postgresReading()), c.postgres) << "PostgreSQL: " << c.text;
        EXPECT_EQ(recordSourceOnlyReads(text, mariadbReading()), c.mariadb) << "MariaDB: " << c.text;
    }
}

// The tokens a highlighter colours come from the one scanner, each
// database's reading its own: a statement's kinds in order, as "kind:text".
TEST(Statements, TheTokensFollowEachDatabasesReading)
{
    // Turns the token list into one line of text, so that a single comparison checks the kinds,
    // the limits and the order together. Blanks between tokens belong to no token and do not show
    // up.
    auto kinds = [](const QString& text, const SqlReading& reading) {
        // Indexed by the numeric value of the token's kind, so the order here must match the order
        // of the enumerators. Adding or moving a kind there without changing this list would give
        // wrong names or read past its end.
        static const char* const names[] = {"word", "number", "string", "name", "comment", "other"};
        QStringList shown;
        // A token covers begin up to but not including end, hence the length end - begin. The
        // colon is added after the kind, so a parameter ":a" shows as "other::a". Three dots mark
        // a token that the text ended in before it was closed.
        for (const SqlToken& token : sqlTokens(text, reading))
            shown << QString(names[int(token.kind)]) + ":" + text.mid(token.begin, token.end - token.begin)
                    + (token.unclosed ? "..." : "");
        return shown.join(' ');
    };
    struct Case {
        SqlReading reading;
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {sqlReadingFor("SQLite"), "select [a b], `c`, \"d\" from t -- x",
         "word:select name:[a b] other:, name:`c` other:, "
         "name:\"d\" word:from word:t comment:-- x"},
        {sqlReadingFor("SQLite"), "select 'it''s', 1.5, x1 /* c */",
         "word:select string:'it''s' other:, number:1.5 other:, "
         "word:x1 comment:/* c */"},
        {sqlReadingFor("SQLite"), "select :a, #b, x'0f'", "word:select other::a other:, other:#b other:, string:x'0f'"},
        {sqlReadingFor("ACCESS"), "select [Order Details].x", "word:select name:[Order Details] other:. word:x"},
        {sqlReadingFor("MariaDB"), "select `a`, \"s\", 'b\\'c' # note",
         "word:select name:`a` other:, string:\"s\" other:, "
         "string:'b\\'c' comment:# note"},
        {mariadbReading("ANSI_QUOTES,NO_BACKSLASH_ESCAPES"), "select \"n\", 'b\\' -- x",
         "word:select name:\"n\" other:, string:'b\\' comment:-- x"},
        {sqlReadingFor("MariaDB"), "select 1--1", "word:select number:1 other:- other:- number:1"},
        {sqlReadingFor("MySQL"), "select a[1]", "word:select word:a other:[ number:1 other:]"},
        {sqlReadingFor("MariaDB"), "/*!40101 set x */", "comment:/*!40101 word:set word:x comment:*/"},
        {sqlReadingFor("MariaDB"), "/*!40101 set x", "comment:/*!40101 word:set word:x..."},
        {sqlReadingFor("PostgreSQL"), "do $$ begin; end $$; select a[1] # 2",
         "word:do string:$$ begin; end $$ other:; word:select word:a other:[ number:1 other:] other:# number:2"},
        {sqlReadingFor("PostgreSQL"), "select E'a\\'b', /* /* */ */ 'open",
         "word:select string:E'a\\'b' other:, "
         "comment:/* /* */ */ string:'open..."},
        {sqlReadingFor("PostgreSQL"), "select $€$;$€$, 'a\\', 2.5",
         "word:select string:$€$;$€$ other:, string:'a\\' other:, number:2.5"},
        {postgresReading(false), "select 'a\\', 2", "word:select string:'a\\', 2..."},
        {sqlReadingFor("SQLite"), "select /* /* */ x", "word:select comment:/* /* */ word:x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds(QString::fromUtf8(c.text), c.reading), QString::fromUtf8(c.tokens)) << c.text;
}

// A database without a reading of its own is shown in the nearest one.
TEST(Statements, EachDatabaseHasOneReadingToShowItsText)
{
    EXPECT_EQ(sqlReadingFor("PostgreSQL"), postgresReading());
    // MySQL shares MariaDB's reading, and the name is recognised in lower case here as well as in
    // the "MySQL" spelling used above.
    EXPECT_EQ(sqlReadingFor("mysql"), mariadbReading());
    EXPECT_EQ(sqlReadingFor("SQLite"), sqliteReading());
    // SQL Server and Access write names in square brackets, which SQLite's reading also accepts:
    // "[Order Details]" becomes one name token, where MariaDB's and PostgreSQL's would split it at
    // the bracket.
    EXPECT_EQ(sqlReadingFor("Microsoft SQL Server"), sqliteReading());
    EXPECT_EQ(sqlReadingFor("ACCESS"), sqliteReading());
    // An unknown name gives a default-constructed reading. This is for showing text only:
    // soleStatement leaves a text for the same database untouched.
    EXPECT_EQ(sqlReadingFor("Oracle"), SqlReading{});
}
