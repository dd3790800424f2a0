#include "codegen/Generators.h"
#include "codegen/Templates.h"
#include "codegen/WriteFiles.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using fqtest::readBytes;
using fqtest::writeBytes;
using ::testing::HasSubstr;

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A template of the user's, as a file under the override folder.
    QString userTemplate(const QString& relativePath, const QByteArray& text)
    {
        const QString path = dir.filePath("templates/" + relativePath);
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, text);
        return path;
    }

    fq::GenerationContext context()
    {
        fq::GenerationContext c = fqtest::fixedContext();
        c.templateFolder = dir.filePath("templates");
        QDir().mkpath(c.templateFolder);
        return c;
    }

    QTemporaryDir dir;
};

fq::TemplateValues twoFields(bool flag)
{
    fq::TemplateValues values;
    fq::TemplateList fields;
    for (const char* name : {"id", "name"}) {
        fq::TemplateValues field;
        field.set("name", name);
        fields.push_back(field);
    }
    values.set("fields", fields);
    values.set("none", fq::TemplateList{});
    values.set("flag", fq::templateFlag(flag));
    values.set("title", "T");
    return values;
}

struct RenderCase {
    const char* what;
    const char* text;
    const char* expected;
};

// The standalone-line rule, on the cases the generators' templates lean on:
// a tag alone on its line takes the line with it; every other line, blank or
// whitespace-only, stays as written.
TEST_F(TemplatesTest, StandaloneTagLinesVanishAndEveryOtherLineStays)
{
    const RenderCase cases[] = {
        {"a list", "<tr>\n{{#fields}}\n  <td>{{name}}</td>\n{{/fields}}\n</tr>\n",
         "<tr>\n  <td>id</td>\n  <td>name</td>\n</tr>\n"},
        {"an empty list leaves no line", "a\n{{#none}}\nx\n{{/none}}\nb\n", "a\nb\n"},
        {"a false flag leaves no line", "a\n  {{#flag}}\nx\n  {{/flag}}\nb\n", "a\nb\n"},
        {"an inverted section", "a\n{{^flag}}\nx\n{{/flag}}\nb\n", "a\nx\nb\n"},
        {"blank and whitespace-only lines in a loop",
         "{{#fields}}\n\n    \n{{name}}\n{{/fields}}\n", "\n    \nid\n\n    \nname\n"},
        {"a comment line", "{{! the header }}\nx\n", "x\n"},
        {"an inline section keeps its line", "a{{#none}}x{{/none}}\n", "a\n"},
        {"no LF after the last line", "a\n{{title}}", "a\nT"},
        {"CR LF read as LF", "a\r\n{{title}}\r\n", "a\nT\n"},
        {"values are not HTML-escaped", "{{title}}<&\"'>\n", "T<&\"'>\n"},
        {"other delimiters", "{{=<< >>=}}\n<<title>> {{x}}\n", "T {{x}}\n"},
    };
    for (const RenderCase& c : cases) {
        userTemplate("t/case.mustache", c.text);
        EXPECT_EQ(fq::renderTemplate("t/case.mustache", twoFields(false), context()), QString(c.expected))
            << c.what;
    }
}

// A broken template names its file and line, and the file it would have
// written is left as it was, with no .partial beside it.
TEST_F(TemplatesTest, ABrokenTemplateNamesFileAndLineAndTouchesNothing)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"a\nb\n{{#fields}}\nx\n", "line 3: unclosed section \"fields\""},
        {"a\n{{/fields}}\n", "line 2: unopened section \"fields\""},
        {"a\nb {{title\n", "line 2: unclosed tag"},
        {"a\n{{#fields}}\n{{nmae}}\n{{/fields}}\n", "line 3: unknown name \"nmae\""},
        {"{{^missing}}\nx\n{{/missing}}\n", "line 1: unknown name \"missing\""},
        {"{{> header}}\n", "line 1: unknown name \"header\""},
        // Delimiter changes the renderer refuses; they once crashed the
        // standalone-line pass before reaching it.
        {"a\n{{=<< =}}\n", "line 2: "},
        {"a\n{{= x =}}\n", "line 2: "},
        {"a\n{{=}}\n", "line 2: "},
        {"a\n{{==}}\n", "line 2: "},
    };
    const QString target = dir.filePath("out.txt");
    for (const Case& c : cases) {
        const QString path = userTemplate("t/broken.mustache", c.text);
        writeBytes(target, "before\r\n");
        try {
            fq::writeFiles({fq::renderFile(target, "t/broken.mustache", twoFields(true), context())});
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const fq::Error& e) {
            EXPECT_THAT(e.description().toStdString(), HasSubstr("The template " + path.toStdString() + ", "))
                << c.text;
            EXPECT_THAT(e.description().toStdString(), HasSubstr(c.problem)) << c.text;
        }
        EXPECT_EQ(readBytes(target), "before\r\n") << c.text;
        EXPECT_FALSE(QFileInfo::exists(target + ".partial")) << c.text;
    }
}

// The depth limit reads each tag as the renderer does: blanks inside the
// delimiters, and other delimiters, open a section all the same. (A section
// over a text renders once, so the template is quick to render past the
// limit too.)
TEST_F(TemplatesTest, SectionsPastTheDepthLimitAreRefusedHoweverTheTagIsSpelt)
{
    struct Case {
        const char* before; // the lines before the sections
        const char* open;
        const char* close;
        int lineOfTooDeep;
    };
    const Case cases[] = {
        {"", "{{#title}}", "{{/title}}", 201},
        {"", "{{ #title}}", "{{/title}}", 201},
        {"", "{{#  title }}", "{{ / title}}", 201},
        {"", "{{\t^none}}", "{{/none}}", 201},
        {"a\n{{=<% %>=}}\n", "<% #title %>", "<%/title%>", 203},
        {"{{ = <% %> = }}\n", "<%#title%>", "<% /title %>", 202},
    };
    for (const Case& c : cases) {
        QByteArray text = c.before;
        for (int i = 0; i < 201; ++i)
            text += QByteArray(c.open) + "\n";
        text += "x\n";
        for (int i = 0; i < 201; ++i)
            text += QByteArray(c.close) + "\n";
        const QString path = userTemplate("t/deep.mustache", text);
        try {
            fq::renderTemplate("t/deep.mustache", twoFields(false), context());
            ADD_FAILURE() << "no error for " << c.open;
        } catch (const fq::Error& e) {
            EXPECT_EQ(e.description().toStdString(),
                      "The template " + path.toStdString() + ", line " + std::to_string(c.lineOfTooDeep)
                          + ": sections nest more than 200 deep. Nothing was written.")
                << c.open;
        }
    }
    // At the limit it renders.
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "{{ #title}}";
    text += "x";
    for (int i = 0; i < 200; ++i)
        text += "{{/title}}";
    userTemplate("t/deep.mustache", text + "\n");
    EXPECT_EQ(fq::renderTemplate("t/deep.mustache", twoFields(false), context()), "x\n");
}

// Two sections nested over a thousand fields would give 300 MB: the
// rendering stops with an error once its text passes 256 MiB, and the
// target is left as it was.
TEST_F(TemplatesTest, ATemplateThatRendersPastTheLimitStopsWithAnError)
{
    fq::TemplateValues values;
    fq::TemplateList fields;
    for (int i = 0; i < 1000; ++i) {
        fq::TemplateValues field;
        field.set("name", "f" + std::to_string(i));
        fields.push_back(field);
    }
    values.set("fields", fields);
    const QString path =
        userTemplate("t/big.mustache", "{{#fields}}{{#fields}}" + QByteArray(299, 'x') + "\n{{/fields}}{{/fields}}");
    const QString target = dir.filePath("out.txt");
    writeBytes(target, "before\r\n");
    try {
        fq::writeFiles({fq::renderFile(target, "t/big.mustache", values, context())});
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_EQ(e.description().toStdString(),
                  "The template " + path.toStdString()
                      + ": the text it renders passes 256 MiB, the most one template may give. Nothing was written.");
    }
    EXPECT_EQ(readBytes(target), "before\r\n");
    EXPECT_FALSE(QFileInfo::exists(target + ".partial"));
}

TEST_F(TemplatesTest, TextWindows1252CannotHoldIsRefusedBeforeWriting)
{
    userTemplate("t/wide.mustache", "ok\n\xe5\x90\x8d\n");
    const QString target = dir.filePath("out.txt");
    EXPECT_THROW(fq::writeFiles({fq::renderFile(target, "t/wide.mustache", twoFields(true), context())}), fq::Error);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + ".partial"));
}

// A line break inside a value is the value's own: where the value stands as
// it is (HTML text), it is written as it is, not as a line end.
TEST_F(TemplatesTest, ALineBreakInAValueIsWrittenAsItIs)
{
    const fq::Recordset recordset = fqtest::fieldsRecordset({{"id", fq::adInteger, 4}}, "select *\nfrom t");
    fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=x", recordset, dir.filePath("Report.asp"),
                     fqtest::fixedContext());
    EXPECT_TRUE(readBytes(dir.filePath("Report.asp")).contains("\r\n<title>select *\nfrom t</title>\r\n"));
    userTemplate("t/value.mustache", "[{{title}}]\n");
    fq::TemplateValues values;
    values.set("title", fq::templateText("a\nb"));
    EXPECT_EQ(fq::renderTemplate("t/value.mustache", values, context()), "[a\nb]\n");
}

// Changing one line of one template changes exactly that line of the output.
TEST_F(TemplatesTest, AnOverriddenLineIsTheOneLineThatChanges)
{
    const fq::Recordset recordset = fqtest::fieldsRecordset({{"id", fq::adInteger, 4}, {"name", fq::adVarChar, 20}},
                                                            "select * from people");
    const fq::GenerationContext builtIn = fqtest::fixedContext();
    fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=x", recordset, dir.filePath("builtin.asp"), builtIn);

    fq::GenerationContext overridden = context();
    ASSERT_TRUE(fq::exportBuiltInTemplates(overridden.templateFolder).isEmpty());
    const QString path = overridden.templateFolder + "/web-report/Report.asp.mustache";
    QByteArray text = readBytes(path);
    ASSERT_TRUE(text.contains("<b>Source:</b>{{recordSource}}\n"));
    text.replace("<b>Source:</b>{{recordSource}}\n", "<b>Query:</b> {{recordSource}}\n");
    writeBytes(path, text);
    fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=x", recordset, dir.filePath("override.asp"), overridden);

    const QList<QByteArray> before = readBytes(dir.filePath("builtin.asp")).split('\n');
    const QList<QByteArray> after = readBytes(dir.filePath("override.asp")).split('\n');
    ASSERT_EQ(before.size(), after.size());
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            changed << QString::fromLatin1(before[i] + " -> " + after[i]);
    }
    EXPECT_EQ(changed, QStringList{"<b>Source:</b>select * from people\r -> <b>Query:</b> select * from people\r"});
}

// Through runGenerator, as the commands run it: the target stays as it was
// and nothing is left beside it.
TEST_F(TemplatesTest, ABrokenTemplateInARunLeavesEveryTargetAsItWas)
{
    fq::GenerationContext c = context();
    userTemplate("web-report/Report.asp.mustache", "{{#fields}}\n");
    const QString target = dir.filePath("Report.asp");
    writeBytes(target, "mine\r\n");
    const fq::Recordset recordset = fqtest::fieldsRecordset({{"id", fq::adInteger, 4}}, "t");
    EXPECT_THROW(fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=x", recordset, target, c), fq::Error);
    EXPECT_EQ(readBytes(target), "mine\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Report.asp"});
}

TEST_F(TemplatesTest, ExportWritesEveryBuiltInTemplateAndKeepsTheUsersFiles)
{
    const QString folder = dir.filePath("export");
    const QString mine = userTemplate("../export/web-report/Report.asp.mustache", "mine\n");
    const QStringList kept = fq::exportBuiltInTemplates(folder);
    EXPECT_EQ(kept, QStringList{folder + "/web-report/Report.asp.mustache"});
    EXPECT_EQ(readBytes(mine), "mine\n");
    for (const QString& relative : fq::TemplateSet::builtInPaths()) {
        if (relative == "web-report/Report.asp.mustache")
            continue;
        QFile builtIn(":/templates/" + relative);
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly)) << relative.toStdString();
        EXPECT_EQ(readBytes(folder + "/" + relative), builtIn.readAll()) << relative.toStdString();
    }
    // Every generator has its templates built in.
    EXPECT_GE(fq::TemplateSet::builtInPaths().size(), 3);
}

TEST_F(TemplatesTest, TheSetSaysWhereEachTemplateComesFrom)
{
    fq::GenerationContext c = context();
    const QString overridden = userTemplate("web-report/Report.asp.mustache", "x\n");
    userTemplate("web-report/report.asp.mustache", "misspelt\n");
    userTemplate("notes.txt", "not a template\n");
    const fq::TemplateSet set(c.templateFolder);
    for (const fq::TemplateSet::Template& tmpl : set.inEffect()) {
        const bool isOverride = tmpl.relativePath == "web-report/Report.asp.mustache";
        EXPECT_EQ(tmpl.overridden, isOverride) << tmpl.relativePath.toStdString();
        EXPECT_EQ(tmpl.origin, isOverride ? overridden : QString("built-in")) << tmpl.relativePath.toStdString();
    }
    EXPECT_EQ(set.strayOverrides(), QStringList{"web-report/report.asp.mustache"});
    EXPECT_THROW(fq::TemplateSet(dir.filePath("missing")), fq::Error);
}

TEST(FolderNamesForTables, AreSafeAndDistinct)
{
    const QStringList tables = {"orders", "a/b", "a_b", "A_B", "..", "", "con", "x:y*?", "tail. ", "new\nline",
                                "Orders"};
    const QStringList expected = {"orders", "a_b", "a_b-2", "A_B-3", "_", "_-2", "_con", "x_y__", "tail", "new_line",
                                  "Orders-2"};
    EXPECT_EQ(fq::folderNamesForTables(tables), expected);
}

// A file name holds at most 255 bytes: a longer one is cut, and a short hash
// of the whole table name keeps names that share their start apart, the
// same on every run. The "-2" of a repeated name fits too.
TEST(FolderNamesForTables, LongNamesAreCutWithAHashToFitAFileName)
{
    const QString longName = QString(300, 'a');
    const QString accented = QString(200, QChar(0xe9));   // two bytes each in UTF-8
    const QString astral = QString::fromUcs4(U"\U0001F600").repeated(100);  // four bytes each
    const QStringList tables = {longName, longName + "b", accented, astral, longName.toUpper(), longName};
    const QStringList names = fq::folderNamesForTables(tables);
    ASSERT_EQ(names.size(), tables.size());
    const QRegularExpression hashed("~[0-9a-f]{8}(-[0-9]+)?$");
    for (const QString& name : names) {
        EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
        EXPECT_GE(QFile::encodeName(name).size(), 240) << name.toStdString();
        EXPECT_TRUE(hashed.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << name.toStdString();
    }
    EXPECT_TRUE(names[0].startsWith(QString(200, 'a')));
    EXPECT_TRUE(names[2].startsWith(QString(100, QChar(0xe9))));
    // A cut never splits a character.
    EXPECT_EQ(QString::fromUtf8(names[3].toUtf8()), names[3]);
    EXPECT_TRUE(names[3].startsWith(QString::fromUcs4(U"\U0001F600").repeated(50)));
    EXPECT_NE(names[0], names[1]);
    // The same hash, the cut made shorter for the "-2".
    EXPECT_EQ(names[5], names[0].left(253 - 9) + names[0].right(9) + "-2");
    EXPECT_EQ(fq::folderNamesForTables({longName}), QStringList{names[0]});
    // A name that fits is left as it was.
    EXPECT_EQ(fq::folderNamesForTables({QString(255, 'a')}), QStringList{QString(255, 'a')});
}

} // namespace
