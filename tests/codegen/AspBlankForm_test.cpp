#include "codegen/AspBlankForm.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fqtest::crlfLines;
using fqtest::fixedContext;
using fqtest::readBytes;
using fqtest::sameBytes;
using ::testing::HasSubstr;

const QString Stamp = "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->";

std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

std::vector<QString> operator+(std::vector<QString> a, const std::vector<QString>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The HTML page, rows 1-14, the field rows 15-20 per field, rows 21-33.
std::vector<QString> expectedPage(const QStringList& names)
{
    std::vector<QString> lines = {
        "<html>",
        "<head>",
        Stamp,
        "<title>Form 1</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "</head>",
        "",
        "<body bgcolor=\"#FFFFFF\" text=\"#000000\">",
        "<form name=\"form1\" method=\"post\" action=\"save.asp\">",
        "  <center>",
        "  <table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
        "    <tr> ",
        "      <td colspan=\"2\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">Form 1</font></td>",
        "    </tr>",
    };
    for (int i = 0; i < names.size(); ++i) {
        lines = lines + std::vector<QString>{
            "    <tr> ",
            "      <td width=\"30%\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">" + names[i] + ":</font></td>",
            "      <td> ",
            "        <input type=\"text\" name=\"txtfield" + QString::number(i) + "\">",
            "      </td>",
            "    </tr>",
        };
    }
    return lines + std::vector<QString>{
        "    <tr> ",
        "      <td colspan=\"2\"> ",
        "        <div align=\"center\"> ",
        "          <input type=\"submit\" name=\"Submit\" value=\"Submit\">",
        "          <input type=\"reset\" name=\"Reset\" value=\"Reset\">",
        "        </div>",
        "      </td>",
        "    </tr>",
        "  </table>",
        "  </center>",
        "</form>",
        "</body>",
        "</html>",
    };
}

std::vector<QString> expectedSavePage(const QString& connection, const QString& source, const QStringList& names)
{
    std::vector<QString> lines = {
        Stamp,
        "<%",
        "Dim Cn",
        "Dim Rs",
        "Dim Connstr",
        "Connstr = \"" + connection + "\"",
        "Set Cn = server.CreateObject(\"adodb.connection\")",
        "Cn.Open Connstr",
        "",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "Rs.Open \"" + source + "\", Cn, 1, 3",
        "Rs.AddNew",
    };
    for (int i = 0; i < names.size(); ++i)
        lines.push_back("Rs(\"" + names[i] + "\") = Request(\"txtfield" + QString::number(i) + "\")");
    return lines + std::vector<QString>{
        "Rs.Update",
        "Rs.Close",
        "Response.write \"Record updated\"",
        "%>",
    };
}

class AspBlankFormTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                          QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(AspBlankFormTest, ThreeFieldsGiveBothFilesLineForLine)
{
    const auto clone = fqtest::fieldsRecordset(namedFields({"ID", "Name", "Price"}), "select * from [Products]");
    fq::BuildASPBlankForm("Provider=SQLite;Data Source=/srv/shop.db", clone, path("default.htm"), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines({
        "<html>",
        "<head>",
        "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->",
        "<title>Form 1</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "</head>",
        "",
        "<body bgcolor=\"#FFFFFF\" text=\"#000000\">",
        "<form name=\"form1\" method=\"post\" action=\"save.asp\">",
        "  <center>",
        "  <table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
        "    <tr> ",
        "      <td colspan=\"2\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">Form 1</font></td>",
        "    </tr>",
        "    <tr> ",
        "      <td width=\"30%\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">ID:</font></td>",
        "      <td> ",
        "        <input type=\"text\" name=\"txtfield0\">",
        "      </td>",
        "    </tr>",
        "    <tr> ",
        "      <td width=\"30%\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">Name:</font></td>",
        "      <td> ",
        "        <input type=\"text\" name=\"txtfield1\">",
        "      </td>",
        "    </tr>",
        "    <tr> ",
        "      <td width=\"30%\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\">Price:</font></td>",
        "      <td> ",
        "        <input type=\"text\" name=\"txtfield2\">",
        "      </td>",
        "    </tr>",
        "    <tr> ",
        "      <td colspan=\"2\"> ",
        "        <div align=\"center\"> ",
        "          <input type=\"submit\" name=\"Submit\" value=\"Submit\">",
        "          <input type=\"reset\" name=\"Reset\" value=\"Reset\">",
        "        </div>",
        "      </td>",
        "    </tr>",
        "  </table>",
        "  </center>",
        "</form>",
        "</body>",
        "</html>",
    }), readBytes(path("default.htm"))));

    EXPECT_TRUE(sameBytes(crlfLines({
        "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->",
        "<%",
        "Dim Cn",
        "Dim Rs",
        "Dim Connstr",
        "Connstr = \"Provider=SQLite;Data Source=/srv/shop.db\"",
        "Set Cn = server.CreateObject(\"adodb.connection\")",
        "Cn.Open Connstr",
        "",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "Rs.Open \"select * from [Products]\", Cn, 1, 3",
        "Rs.AddNew",
        "Rs(\"ID\") = Request(\"txtfield0\")",
        "Rs(\"Name\") = Request(\"txtfield1\")",
        "Rs(\"Price\") = Request(\"txtfield2\")",
        "Rs.Update",
        "Rs.Close",
        "Response.write \"Record updated\"",
        "%>",
    }), readBytes(path("save.asp"))));
}

struct FieldCase {
    const char* what;
    QStringList names;
    QString connection;
    QString source;
};

class AspBlankFormFields : public AspBlankFormTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(AspBlankFormFields, WritesOneRowAndOneAssignmentPerField)
{
    const FieldCase& c = GetParam();
    fq::BuildASPBlankForm(c.connection, fqtest::fieldsRecordset(namedFields(c.names), c.source),
                          path("default.htm"), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines(expectedPage(c.names)), readBytes(path("default.htm"))));
    EXPECT_TRUE(sameBytes(crlfLines(expectedSavePage(c.connection, c.source, c.names)),
                          readBytes(path("save.asp"))));
}

QStringList twelveNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, AspBlankFormFields, ::testing::Values(
    // No fields: AddNew directly followed by Update, only heading and button rows.
    FieldCase{"none", {}, "DSN=shop", "select * from [Empty]"},
    FieldCase{"one", {"ID"}, "DSN=shop", "select * from [Orders]"},
    FieldCase{"twelve", twelveNames(), "DSN=shop", "select * from [Wide]"},
    // Names, connection string and source go in verbatim: nothing escaped or doubled.
    FieldCase{"verbatim", {"Order ID", "R&D", "a<b", "Größe"},
              "Provider=SQLite;Data Source=\"/srv/my shop.db\"",
              "select \"x\" from [T]"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AspBlankFormTest, SavePageIsAlwaysSaveAspBesideThePage)
{
    fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [T]"),
                          path("My Entry.HTML"), fixedContext());

    EXPECT_EQ(entries(), QStringList({"My Entry.HTML", "save.asp"}));
    EXPECT_TRUE(sameBytes(crlfLines(expectedPage({"ID"})), readBytes(path("My Entry.HTML"))));
}

TEST_F(AspBlankFormTest, MissingFolderFailsAndWritesNothing)
{
    const QString missing = path("missing");
    try {
        fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "s"),
                              missing + "/default.htm", fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("default.htm"));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AspBlankFormTest, PageThatCannotBeWrittenLeavesNoSavePage)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("default.htm"));

    EXPECT_THROW(fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "s"),
                                       path("default.htm"), fixedContext()),
                 fq::Error);
    EXPECT_FALSE(QFileInfo::exists(path("save.asp")));
}

TEST_F(AspBlankFormTest, SavePageFailureLeavesThePageComplete)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("save.asp"));

    try {
        fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID", "Name"}), "s"),
                              path("default.htm"), fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("save.asp"));
    }
    EXPECT_TRUE(sameBytes(crlfLines(expectedPage({"ID", "Name"})), readBytes(path("default.htm"))));
    EXPECT_TRUE(QFileInfo(path("save.asp")).isDir());
}

TEST_F(AspBlankFormTest, OverwritesBothFilesWithoutAppending)
{
    fqtest::writeBytes(path("default.htm"), QByteArray(5000, 'x'));
    fqtest::writeBytes(path("save.asp"), QByteArray(5000, 'y'));

    fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "s"),
                          path("default.htm"), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines(expectedPage({"ID"})), readBytes(path("default.htm"))));
    EXPECT_TRUE(sameBytes(crlfLines(expectedSavePage("DSN=shop", "s", {"ID"})), readBytes(path("save.asp"))));
}

TEST_F(AspBlankFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    try {
        fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID", "名前"}), "s"),
                              path("default.htm"), fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.description().toStdString(), HasSubstr("名前"));
    }
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
