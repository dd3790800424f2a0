#include "codegen/WebReport.h"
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

std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adInteger, 4});
    return fields;
}

// The report page as the template gives it: rows 1-26, a heading cell per
// field (27), rows 28-32, a data cell per field (33), rows 34-44.
std::vector<QString> expectedReport(const QString& connection, const QString& source, const QStringList& names)
{
    std::vector<QString> lines = {
        "<%",
        "Dim Cn",
        "Dim Rs",
        "Dim Connstr",
        "Connstr = \"" + connection + "\"",
        "Set Cn = server.CreateObject(\"adodb.connection\")",
        "Cn.Open Connstr",
        "",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "Rs.Open \"" + source + "\", Cn, 1, 1",
        "%>",
        "<html>",
        "<head>",
        "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->",
        "<title>" + source + "</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "</head>",
        "",
        "<body bgcolor=\"#FFFFFF\" text=\"#000000\">",
        "<b>Source:</b>" + source,
        "<br>",
        "<b>Data Date Time:</b> <%=now()%>",
        "<br>",
        "<b>Record count:</b> <%=rs.recordcount%>",
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
        "  <tr> ",
    };
    for (const QString& name : names)
        lines.push_back("    <td bgcolor=\"#999999\">" + name + "&nbsp</td>");
    for (const char* line : {"  </tr>", "  <%", "    Do Until Rs.eof", "%>", "  <tr> "})
        lines.push_back(line);
    for (int i = 0; i < names.size(); ++i)
        lines.push_back("    <td><%=Rs(" + QString::number(i) + ")%>&nbsp</td>");
    for (const char* line : {"  </tr>", "  <%", "        rs.movenext", "    Loop", "", "    rs.close",
                                "    cn.close", "%>", "</table>", "</body>", "</html>"})
        lines.push_back(line);
    return lines;
}

class WebReportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(WebReportTest, ThreeFieldsLineForLine)
{
    fq::BuildWebReport("Provider=SQLite;Data Source=/srv/shop.db",
                       fqtest::fieldsRecordset(namedFields({"ID", "Name", "Price"}), "select * from [Products]"),
                       path("Report.asp"), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines({
        "<%",
        "Dim Cn",
        "Dim Rs",
        "Dim Connstr",
        "Connstr = \"Provider=SQLite;Data Source=/srv/shop.db\"",
        "Set Cn = server.CreateObject(\"adodb.connection\")",
        "Cn.Open Connstr",
        "",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "Rs.Open \"select * from [Products]\", Cn, 1, 1",
        "%>",
        "<html>",
        "<head>",
        "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->",
        "<title>select * from [Products]</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "</head>",
        "",
        "<body bgcolor=\"#FFFFFF\" text=\"#000000\">",
        "<b>Source:</b>select * from [Products]",
        "<br>",
        "<b>Data Date Time:</b> <%=now()%>",
        "<br>",
        "<b>Record count:</b> <%=rs.recordcount%>",
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
        "  <tr> ",
        "    <td bgcolor=\"#999999\">ID&nbsp</td>",
        "    <td bgcolor=\"#999999\">Name&nbsp</td>",
        "    <td bgcolor=\"#999999\">Price&nbsp</td>",
        "  </tr>",
        "  <%",
        "    Do Until Rs.eof",
        "%>",
        "  <tr> ",
        "    <td><%=Rs(0)%>&nbsp</td>",
        "    <td><%=Rs(1)%>&nbsp</td>",
        "    <td><%=Rs(2)%>&nbsp</td>",
        "  </tr>",
        "  <%",
        "        rs.movenext",
        "    Loop",
        "",
        "    rs.close",
        "    cn.close",
        "%>",
        "</table>",
        "</body>",
        "</html>",
    }), readBytes(path("Report.asp"))));
}

struct FieldCase {
    const char* what;
    QStringList names;
    QString connection;
    QString source;
};

class WebReportFields : public WebReportTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(WebReportFields, WritesOneHeadingAndOneDataCellPerField)
{
    const FieldCase& c = GetParam();
    fq::BuildWebReport(c.connection, fqtest::fieldsRecordset(namedFields(c.names), c.source),
                       path("Report.asp"), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines(expectedReport(c.connection, c.source, c.names)),
                          readBytes(path("Report.asp"))));
}

QStringList twelveNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, WebReportFields, ::testing::Values(
    // No fields: each "  <tr> " directly followed by "  </tr>".
    FieldCase{"none", {}, "DSN=shop", "select * from [Empty]"},
    FieldCase{"one", {"ID"}, "DSN=shop", "select * from [Orders]"},
    FieldCase{"twelve", twelveNames(), "DSN=shop", "select * from [Wide]"},
    // Names, connection string and source go in verbatim: nothing escaped or doubled.
    FieldCase{"verbatim", {"Order ID", "R&D", "a<b", "Größe"},
              "Provider=SQLite;Data Source=\"/srv/my shop.db\"",
              "select \"x\", y from [T] where y < 3 & 1"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(WebReportTest, MissingFolderFailsWithTheFileNamed)
{
    try {
        fq::BuildWebReport("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "s"),
                           path("missing/Report.asp"), fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Report.asp"));
    }
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(WebReportTest, OverwritesAnExistingLongerFile)
{
    fqtest::writeBytes(path("Report.asp"), QByteArray(5000, 'x'));

    fq::BuildWebReport("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "s"), path("Report.asp"),
                       fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines(expectedReport("DSN=shop", "s", {"ID"})), readBytes(path("Report.asp"))));
}

TEST_F(WebReportTest, RecordSourceOutsideWindows1252FailsBeforeWriting)
{
    EXPECT_THROW(fq::BuildWebReport("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [表]"),
                                    path("Report.asp"), fixedContext()),
                 fq::Error);
    EXPECT_FALSE(QFileInfo::exists(path("Report.asp")));
}

} // namespace
