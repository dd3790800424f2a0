// The statement box's colours: each database's quotes and comments, over
// several lines, readable on a light palette and a dark one.

#include "app/controls/SqlHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace fq;

namespace {

// Sets just the two roles that the light and dark cases differ in; the other roles keep the
// default palette's colours.
QPalette paletteOn(const QColor& base, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

// The text's characters, each as the letter of the kind it is coloured as:
// k keyword, s string, n quoted name, c comment, 9 number, . none.
QString coloured(const QTextDocument& document, const SqlHighlighter& highlighter)
{
    QString shown;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // A block's length counts its paragraph separator, hence the minus one: "from t" has
        // length 7 and starts as six dots. Characters that no format covers stay dots.
        QString line(block.length() - 1, '.');
        // QSyntaxHighlighter puts its formats on the block's layout and leaves the document's own
        // character formats alone, so the layout is the place to read them.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const std::pair<SqlTokenKind, char> kinds[] = {{SqlTokenKind::Word, 'k'},
                                                           {SqlTokenKind::String, 's'},
                                                           {SqlTokenKind::QuotedName, 'n'},
                                                           {SqlTokenKind::Comment, 'c'},
                                                           {SqlTokenKind::Number, '9'}};
            for (const auto& [kind, letter] : kinds) {
                // A kind is known by its foreground alone, so the letters can be told apart only
                // while the five kinds have five different colours.
                if (range.format.foreground() == highlighter.formatFor(kind).foreground())
                    line.replace(range.start, range.length, QString(range.length, letter));
            }
        }
        // Lines are joined by a bar, which in the expected strings stands for the line break in
        // the text.
        if (!shown.isEmpty())
            shown += '|';
        shown += line;
    }
    return shown;
}

} // namespace

class SqlHighlighterTest : public QObject {
    Q_OBJECT
private slots:
    // Each expected string has one letter for each character of its text, so the two can be read
    // one under the other.
    void eachDatabaseIsReadItsOwnWay_data()
    {
        QTest::addColumn<QString>("dbms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colours");
        // SQLite takes both brackets and backticks as name quotes, and # opens no comment, so "#
        // x" stays uncoloured.
        QTest::newRow("SQLite") << "SQLite"
                                << "select [a], `b` # x"
                                << "kkkkkk.nnn..nnn....";
        // Here double quotes make a string, not a name, and # opens a comment that runs to the
        // line's end.
        QTest::newRow("MariaDB") << "MariaDB"
                                 << "select `b`, \"s\" # x"
                                 << "kkkkkk.nnn..sss.ccc";
        // The brackets stay plain and the 1 between them is read as a number, where SQLite or SQL
        // Server would see one quoted name.
        QTest::newRow("MariaDB, [ is no quote") << "MariaDB"
                                                << "select a[1]"
                                                << "kkkkkk...9.";
        // Between the $$ marks all is string: "begin" is no keyword and the lone quote before x
        // opens nothing. After the closing $$ the 1 is a number again.
        QTest::newRow("PostgreSQL, $$ over lines") << "PostgreSQL"
                                                   << "do $$\nbegin; 'x\n$$ 1"
                                                   << "kk.ss|sssssssss|ss.9";
        QTest::newRow("PostgreSQL, nested comment") << "PostgreSQL"
                                                    << "/* /* */\nselect */ 2.5"
                                                    << "cccccccc|ccccccccc.999";
        QTest::newRow("SQL Server") << "Microsoft SQL Server"
                                    << "select [x y] -- n\nfrom t"
                                    << "kkkkkk.nnnnn.cccc|kkkk..";
        // As the server's lexer reads it, so as the guards read it.
        QTest::newRow("MariaDB, 1--1 is no comment") << "MariaDB"
                                                     << "select 1--1 -- x"
                                                     << "kkkkkk.9..9.cccc";
        QTest::newRow("PostgreSQL, a tag past ASCII") << "PostgreSQL"
                                                      << "select $€$;$€$"
                                                      << "kkkkkk.sssssss";
        // The # leaves the rest of the line readable: 'b' after it is still coloured as a string.
        QTest::newRow("SQLite, # opens a parameter") << "SQLite"
                                                     << "select #a, 'b'"
                                                     << "kkkkkk.....sss";
        QTest::newRow("a string over lines") << "SQLite"
                                             << "select 'a\nb' from t"
                                             << "kkkkkk.ss|ss.kkkk..";
    }

    void eachDatabaseIsReadItsOwnWay()
    {
        QFETCH(QString, dbms);
        QFETCH(QString, text);
        QFETCH(QString, colours);
        QTextDocument document;
        document.documentLayout(); // as a view makes it; without it no change is told
        // The highlighter is attached before the text is set, and the colours are compared with no
        // event loop in between, so they must be there once setPlainText returns.
        SqlHighlighter highlighter(&document, sqlReadingFor(dbms), QPalette());
        document.setPlainText(text);
        QCOMPARE(coloured(document, highlighter), colours);
    }

    // A change on one line recolours the lines after it that it reaches.
    void aCommentOpenedAboveRecoloursTheLinesBelow()
    {
        QTextDocument document;
        document.documentLayout();
        SqlHighlighter highlighter(&document, sqlReadingFor("SQLite"), QPalette());
        document.setPlainText("select 1\nfrom t\nwhere x");
        QCOMPARE(coloured(document, highlighter), QString("kkkkkk.9|kkkk..|kkkkk.."));
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(" /*");
        // Just the first line was edited; the two below turn to comment because the open state is
        // handed from block to block.
        QCOMPARE(coloured(document, highlighter), QString("kkkkkk.9.cc|cccccc|ccccccc"));
        cursor.insertText("*/");
        QCOMPARE(coloured(document, highlighter), QString("kkkkkk.9.cccc|kkkk..|kkkkk.."));
    }

    void theColoursReadOnALightAndADarkBase_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << paletteOn(Qt::white, Qt::black);
        QTest::newRow("dark") << paletteOn(QColor(30, 30, 30), QColor(230, 230, 230));
    }

    void theColoursReadOnALightAndADarkBase()
    {
        QFETCH(QPalette, palette);
        QTextDocument document;
        // No text is set and the formats alone are asked for, so the default reading will do.
        SqlHighlighter highlighter(&document, {}, palette);
        const int base = palette.color(QPalette::Base).lightness();
        for (SqlTokenKind kind : {SqlTokenKind::Word, SqlTokenKind::String, SqlTokenKind::QuotedName,
                                  SqlTokenKind::Comment, SqlTokenKind::Number}) {
            const QColor colour = highlighter.formatFor(kind).foreground().color();
            // Lightness runs from 0 to 255. On the white base (255) a colour may be at most 175,
            // on the dark one (30) it must be at least 110.
            QVERIFY2(std::abs(colour.lightness() - base) >= 80,
                     qPrintable(QString("%1 on %2").arg(colour.name(), palette.color(QPalette::Base).name())));
        }
        // Keywords are set apart by weight as well, not by colour alone.
        QVERIFY(highlighter.formatFor(SqlTokenKind::Word).fontWeight() == QFont::Bold);
    }
};

QTEST_MAIN(SqlHighlighterTest)
#include "SqlHighlighter_test.moc"
