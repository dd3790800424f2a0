#include "codegen/AspEditSite.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using fqtest::crlfLines;
using fqtest::fixedContext;
using fqtest::readBytes;
using fqtest::sameBytes;
using ::testing::HasSubstr;

const QString Connection = "Provider=SQLite;Data Source=/srv/shop.db";
const QString Source = "select * from [Products]";

std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

// The site's pages in the order they are written, with their exact names.
const QStringList PageNames = {
    "Addnew.asp", "Cancel.asp", "Default.asp", "Delete.asp", "Edit.asp", "Goto.asp",
    "MoveFirst.asp", "MoveLast.asp", "MoveNext.asp", "MovePrevious.asp", "Refresh.asp", "Update.asp",
};

// The pages whose text does not depend on the recordset, as the templates give them.
const std::map<QString, std::vector<QString>> FixedPages = {
    {"Addnew.asp", {
        "<%",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "Rs.AddNew ",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }},
    {"Cancel.asp", {
        "<%",
        "    Dim Rs",
        "    Set Rs = server.CreateObject(\"adodb.recordset\")",
        "        ",
        "    Set Rs = Session(\"Rs\")",
        "",
        "    Rs.CancelUpdate ",
        "    ",
        "    Response.Redirect \"edit.asp\"",
        "    ",
        "    ",
        "%>",
    }},
    {"Delete.asp", {
        "<%",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "if  Rs.EOF = False or Rs.BOF = False  then",
        "",
        "    Rs.Delete ",
        "    Rs.MoveNext",
        "    ",
        "    if Rs.EOF = True and Rs.BOF = False then",
        "        Rs.MovePrevious ",
        "    end if",
        "",
        "end if",
        "",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }},
    {"Goto.asp", {
        "<%",
        "    Dim Rs",
        "    Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "    Set Rs = Session(\"Rs\")",
        "    ",
        "    Rs.MoveFirst ",
        "    ",
        "    Rs.Move Request(\"pos\") - 1",
        "    ",
        "    Response.Redirect \"edit.asp\"",
        "    ",
        "    ",
        "%>",
    }},
    {"MoveFirst.asp", {
        "<%",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "if rs.recordcount > 0 then",
        "    Rs.MoveFirst",
        "end if",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }},
    {"MoveLast.asp", {
        "<%",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "if rs.recordcount > 0 then",
        "    Rs.MoveLast",
        "end if",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }},
    {"MoveNext.asp", {
        "<%",
        "",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "if  Rs.AbsolutePosition < Rs.RecordCount  then",
        "    ",
        "    Rs.movenext",
        "    Set Session(\"Rs\") = Rs",
        "",
        "end if",
        "    ",
        "Response.Redirect \"edit.asp\"",
        "",
        "%>",
    }},
    {"MovePrevious.asp", {
        "<%",
        "Dim Rs",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "Set Rs = Session(\"Rs\")",
        "",
        "if Rs.AbsolutePosition > 1 then",
        "    Rs.MovePrevious",
        "end if",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }},
    {"Refresh.asp", {
        "<%",
        "    Dim Rs",
        "    Set Rs = server.CreateObject(\"adodb.recordset\")",
        "",
        "    Set Rs = Session(\"Rs\")",
        "    Rs.Requery ",
        "    ",
        "    Response.Redirect \"edit.asp\"",
        "    ",
        "    ",
        "%>",
    }},
};

std::vector<QString> expectedDefaultPage(const QString& connection, const QString& source)
{
    return {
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
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    };
}

std::vector<QString> expectedUpdatePage(int fieldCount)
{
    std::vector<QString> lines = {
        "<%",
        "    Dim Rs",
        "    Set Rs = server.CreateObject(\"adodb.recordset\")",
        "        ",
        "    Set Rs = Session(\"Rs\")",
    };
    for (int i = 0; i < fieldCount; ++i)
        lines.push_back("    Rs(" + QString::number(i) + ") = Request(\"txtfield" + QString::number(i) + "\")");
    for (const char* line : {"    Rs.Update ", "    ", "    Response.Redirect \"edit.asp\"", "    ", "    ", "%>"})
        lines.push_back(line);
    return lines;
}

// Edit.asp rows 1-106: head, client script, position line, form start, heading row.
const std::vector<QString> EditPageHead = {
    "<html>",
    "<head>",
    "<title>Form 1",
    "</title>",
    "</head>",
    "<script language=\"javascript\">",
    "    ",
    "    function BtnMoveNext_onclick() {",
    "        form1.action= 'movenext.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnMovePrevious_onclick() {",
    "        form1.action= 'moveprevious.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnMoveFirst_onclick() {",
    "        form1.action= 'movefirst.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnMoveLast_onclick() {",
    "        form1.action= 'movelast.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnAddnew_onclick() {",
    "        form1.action= 'addnew.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnUpdate_onclick() {",
    "        form1.action= 'update.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnRefresh_onclick() {",
    "        form1.action= 'refresh.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnDelete_onclick() {",
    "        form1.action= 'Delete.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    function BtnCancel_onclick() {",
    "        form1.action= 'Cancel.asp';",
    "        form1.submit()",
    "    }",
    "    ",
    "    ",
    "    function TxtPosition_OnKeyDown(e) {",
    "",
    "        Key = window.event.keyCode;",
    "        ",
    "        if (Key == 13)",
    "        {",
    "            //if (IsNaN(txtposition.value)==false)",
    "            //{",
    "                document.location.href= 'goto.asp?pos=' + txtposition.value;",
    "            //}",
    "        }",
    "        ",
    "    }",
    "    ",
    "</script>",
    "<%",
    "",
    "Dim Rs",
    "Set Rs = server.CreateObject(\"adodb.recordset\")",
    "",
    "Set Rs = Session(\"Rs\")",
    "",
    "%>",
    "<font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b>Source:</b> &nbsp <%=Rs.Source%> </font> <br>",
    "",
    "<%",
    "    ",
    "    if Rs.EOF = False and Rs.BOF = False then ",
    "    ",
    "        if Rs.EditMode = 0  then",
    "    ",
    "%>",
    "            <font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b>Position:</b> &nbsp <input type=\"text\" name=\"txtposition\" value=\"<%=Rs.AbsolutePosition%>\" size=\"<%=len(Rs.RecordCount)%>\" OnKeyDown=\"return TxtPosition_OnKeyDown()\"> / <%=Rs.RecordCount%> </font><br>",
    "<%",
    "",
    "        end if",
    "    ",
    "    end if",
    "%>",
    "",
    "",
    "</p>",
    "<form name=\"form1\" method=\"post\" action=\"update.asp\">",
    "  <table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
    "<%",
    "    ",
    "    if  Rs.EOF = False and Rs.BOF = False  then",
    "        ",
    "%>",
    "",
    "    <tr> ",
    "      <td colspan=\"2\">Form</td>",
    "    </tr>",
};

// Edit.asp rows 113-171: else branch, buttons, form end and the empty last line.
const std::vector<QString> EditPageTail = {
    "    ",
    "<%",
    "",
    "    else",
    "    ",
    "        Response.Write \"No record\"",
    "    ",
    "    end if",
    "    ",
    "%>",
    "    <tr> ",
    "      <td colspan=\"2\">",
    "        <div align=\"center\"><br>",
    " <% ",
    "        if  Rs.EOF = False and Rs.BOF = False  then",
    "    ",
    "            if Rs.EditMode = 0 then",
    "%>      ",
    "         ",
    "            <input type=\"button\" name=\"BtnRefresh\" value=\"Refresh\" onClick=\"return BtnRefresh_onclick()\">",
    "            <input type=\"button\" name=\"BtnFirst\" value=\"First\" onClick=\"return BtnMoveFirst_onclick()\">",
    "             <input type=\"button\" name=\"BtnLast\" value=\"Last\" onClick=\"return BtnMoveLast_onclick()\">",
    "             <input type=\"button\" name=\"BtnPrevious\" value=\"Previous\" onClick=\"return BtnMovePrevious_onclick()\">",
    "             <input type=\"button\" name=\"BtnNext\" value=\"Next\" onclick=\"return BtnMoveNext_onclick()\">",
    "              <input type=\"button\" name=\"BtnDelete\" value=\"Delete\" onClick=\"return BtnDelete_onclick()\">",
    "             <input type=\"button\" name=\"BtnAddnew\" value=\"Add new\" onClick=\"return BtnAddnew_onclick()\">    ",
    "             ",
    "<%",
    "            end if",
    "        ",
    "        end if      ",
    "%>",
    "",
    "<%",
    "        if  Rs.EOF = True and Rs.BOF = True  then",
    "%>",
    "            <input type=\"button\" name=\"BtnAddnew\" value=\"Add new\" onClick=\"return BtnAddnew_onclick()\"> ",
    "<%",
    "        end if",
    "%>       ",
    "        <input type=\"submit\" name=\"BtnUpdate\" value=\"Update\" onClick=\"return BtnUpdate_onclick()\">",
    " <% ",
    "        if  Rs.EOF = False and Rs.BOF = False  then",
    "    ",
    "            if not Rs.EditMode = 0 then",
    "",
    "%>",
    "                <input type=\"button\" name=\"BtnCancel\" value=\"Cancel\" onClick=\"return BtnCancel_onclick()\">",
    "<%",
    "            end if",
    "        ",
    "        end if",
    "%>  ",
    "        </div>",
    "      </td>",
    "    </tr>",
    "  </table>",
    "</form>",
    "",
};

std::vector<QString> expectedEditPage(const QStringList& names)
{
    std::vector<QString> lines = EditPageHead;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = QString::number(i);
        lines.push_back("    <tr> ");
        lines.push_back("      <td width=\"19%\">" + names[i] + ":</td>");
        lines.push_back("      <td width=\"81%\"> ");
        lines.push_back("        <input type=\"text\" name=\"txtfield" + n + "\" value=\"<%=Server.HTMLEncode(Rs(" + n
                        + ") & \"\")%>\">");
        lines.push_back("      </td>");
        lines.push_back("    </tr>");
    }
    lines.insert(lines.end(), EditPageTail.begin(), EditPageTail.end());
    return lines;
}

QByteArray expectedPage(const QString& name, const QStringList& fieldNames)
{
    if (name == "Default.asp")
        return crlfLines(expectedDefaultPage(Connection, Source));
    if (name == "Edit.asp")
        return crlfLines(expectedEditPage(fieldNames));
    if (name == "Update.asp")
        return crlfLines(expectedUpdatePage(int(fieldNames.size())));
    return crlfLines(FixedPages.at(name));
}

class AspEditSiteTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path(); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList entries() const
    {
        QStringList list = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        list.sort();
        return list;
    }
    void build(const QStringList& fieldNames)
    {
        fq::BuildASPEditForm(Connection, fqtest::fieldsRecordset(namedFields(fieldNames), Source), folder(),
                             fixedContext());
    }

    QTemporaryDir dir;
};

TEST_F(AspEditSiteTest, WritesTheTwelvePagesUnderTheirExactNames)
{
    build({"ID", "Name", "Price"});

    EXPECT_EQ(entries(), PageNames);
    for (const QString& name : PageNames)
        EXPECT_TRUE(sameBytes(expectedPage(name, {"ID", "Name", "Price"}), readBytes(path(name))))
            << name.toStdString();
}

TEST_F(AspEditSiteTest, DefaultPageHoldsConnectionStringAndSourceVerbatim)
{
    const QString connection = "Provider=SQLite;Data Source=\"/srv/my shop.db\"";
    const QString source = "select \"a\" from [T] where b < 3 & c > 1";
    fq::BuildASPEditForm(connection, fqtest::fieldsRecordset(namedFields({"a"}), source), folder(), fixedContext());

    EXPECT_TRUE(sameBytes(crlfLines({
        "<%",
        "Dim Cn",
        "Dim Rs",
        "Dim Connstr",
        "Connstr = \"Provider=SQLite;Data Source=\"/srv/my shop.db\"\"",
        "Set Cn = server.CreateObject(\"adodb.connection\")",
        "Cn.Open Connstr",
        "",
        "Set Rs = server.CreateObject(\"adodb.recordset\")",
        "Rs.Open \"select \"a\" from [T] where b < 3 & c > 1\", Cn, 1, 3",
        "",
        "Set Session(\"Rs\") = Rs",
        "",
        "",
        "Response.redirect \"edit.asp\"",
        "%>",
    }), readBytes(path("Default.asp"))));
    // Only Default.asp names the data.
    for (const QString& name : PageNames) {
        if (name != "Default.asp") {
            EXPECT_FALSE(readBytes(path(name)).contains("shop.db")) << name.toStdString();
        }
    }
}

TEST_F(AspEditSiteTest, ThreeFieldsGiveThreeRowsOnTheEditPageAndThreeAssignments)
{
    build({"ID", "Name", "Price"});

    std::vector<QString> edit = EditPageHead;
    for (const QString& line : std::vector<QString>{
             "    <tr> ",
             "      <td width=\"19%\">ID:</td>",
             "      <td width=\"81%\"> ",
             "        <input type=\"text\" name=\"txtfield0\" value=\"<%=Server.HTMLEncode(Rs(0) & \"\")%>\">",
             "      </td>",
             "    </tr>",
             "    <tr> ",
             "      <td width=\"19%\">Name:</td>",
             "      <td width=\"81%\"> ",
             "        <input type=\"text\" name=\"txtfield1\" value=\"<%=Server.HTMLEncode(Rs(1) & \"\")%>\">",
             "      </td>",
             "    </tr>",
             "    <tr> ",
             "      <td width=\"19%\">Price:</td>",
             "      <td width=\"81%\"> ",
             "        <input type=\"text\" name=\"txtfield2\" value=\"<%=Server.HTMLEncode(Rs(2) & \"\")%>\">",
             "      </td>",
             "    </tr>",
         })
        edit.push_back(line);
    edit.insert(edit.end(), EditPageTail.begin(), EditPageTail.end());
    ASSERT_EQ(edit.size(), 165u + 3 * 6u);  // the template's 165 fixed rows and six per field
    EXPECT_TRUE(sameBytes(crlfLines(edit), readBytes(path("Edit.asp"))));

    EXPECT_TRUE(sameBytes(crlfLines({
        "<%",
        "    Dim Rs",
        "    Set Rs = server.CreateObject(\"adodb.recordset\")",
        "        ",
        "    Set Rs = Session(\"Rs\")",
        "    Rs(0) = Request(\"txtfield0\")",
        "    Rs(1) = Request(\"txtfield1\")",
        "    Rs(2) = Request(\"txtfield2\")",
        "    Rs.Update ",
        "    ",
        "    Response.Redirect \"edit.asp\"",
        "    ",
        "    ",
        "%>",
    }), readBytes(path("Update.asp"))));
}

struct FieldCase {
    const char* what;
    QStringList names;
};

class AspEditSiteFields : public AspEditSiteTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(AspEditSiteFields, EditAndUpdatePagesFollowTheFields)
{
    build(GetParam().names);

    for (const QString& name : PageNames)
        EXPECT_TRUE(sameBytes(expectedPage(name, GetParam().names), readBytes(path(name)))) << name.toStdString();
}

QStringList twelveNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, AspEditSiteFields, ::testing::Values(
    // No fields: row 106 directly followed by row 113; Session("Rs") directly by Rs.Update.
    FieldCase{"none", {}},
    FieldCase{"one", {"ID"}},
    FieldCase{"twelve", twelveNames()},
    // Names go into the labels verbatim.
    FieldCase{"verbatim", {"Order ID", "R&D", "a<b", "Größe"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AspEditSiteTest, MissingFolderFailsAtTheFirstPageAndWritesNothing)
{
    const QString missing = path("missing");
    try {
        fq::BuildASPEditForm(Connection, fqtest::fieldsRecordset(namedFields({"ID"}), Source), missing,
                             fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Addnew.asp"));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(entries().isEmpty());
}

// A page whose name is taken by a folder cannot be written: the pages before
// it stay complete, none after it is written.
class AspEditSiteFailure : public AspEditSiteTest, public ::testing::WithParamInterface<int> {};

TEST_P(AspEditSiteFailure, StopsAtTheFailingPage)
{
    const int failing = GetParam();
    ASSERT_TRUE(QDir(folder()).mkdir(PageNames[failing]));

    try {
        build({"ID", "Name"});
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(PageNames[failing].toStdString()));
    }
    for (int i = 0; i < failing; ++i)
        EXPECT_TRUE(sameBytes(expectedPage(PageNames[i], {"ID", "Name"}), readBytes(path(PageNames[i]))))
            << PageNames[i].toStdString();
    EXPECT_TRUE(QFileInfo(path(PageNames[failing])).isDir());
    for (int i = failing + 1; i < PageNames.size(); ++i)
        EXPECT_FALSE(QFileInfo::exists(path(PageNames[i]))) << PageNames[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachPage, AspEditSiteFailure, ::testing::Range(0, 12),
    [](const auto& info) { return PageNames[info.param].chopped(4).toStdString(); });

TEST_F(AspEditSiteTest, RunningAgainOverwritesThePagesAndLeavesOtherFilesAlone)
{
    fqtest::writeBytes(path("Edit.asp"), QByteArray(20000, 'x'));
    fqtest::writeBytes(path("notes.txt"), "mine\n");

    build({"ID"});
    build({"ID", "Name"});

    EXPECT_TRUE(sameBytes(expectedPage("Edit.asp", {"ID", "Name"}), readBytes(path("Edit.asp"))));
    EXPECT_TRUE(sameBytes(expectedPage("Update.asp", {"ID", "Name"}), readBytes(path("Update.asp"))));
    EXPECT_EQ(readBytes(path("notes.txt")), QByteArray("mine\n"));
    EXPECT_EQ(entries().size(), PageNames.size() + 1);
}

TEST_F(AspEditSiteTest, FieldNameOutsideWindows1252FailsBeforeAnyPage)
{
    try {
        build({"ID", "名前"});
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.description().toStdString(), HasSubstr("名前"));
    }
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
