#include "codegen/AspSpreadsheet.h"
#include "common/Error.h"

#include "support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

using fq::Field;
using namespace fqtest;

namespace {

const QString VersionedStamp = "<!-- Formquill Version 1.1.2 2026/03/04 05:06:07-->";

// edit.asp's fixed text, in the pieces between the places the fields fill.
const std::vector<QString> HeadToFieldList = {
    R"(<!-- #include File= "general.asp" -->)",
    R"(<!-- #include File="database.asp" -->)",
    "<%",
    "    Dim bmark",
    "    Dim PageIdx",
    "    ",
    "    Dim AbsolutePage",
    "    Dim DefaultPosition",
    "    Dim StartPosition",
    "    Dim EndPosition",
    "    Dim mode",
    "    ",
    "    Dim size",
    "    Dim MaxLength",
    "    Dim ColumnName",
    "    ",
    "    'mode",
    "    '1: Add",
    "    '2: Scroll up",
    "    ",
    R"(    mode = request("mode"))",
    "    ",
    R"(    Set Rs = Session("Rs"))",
    "    ",
    "    DefaultPosition = Rs.AbsolutePosition",
    "        ",
    "    PageSize = 15",
    R"( if len(Session("PageSize")) > 0 then)",
    R"(     If isnumeric(Session("PageSize")) = true then)",
    R"(         PageSize = Session("PageSize"))",
    "     end if ",
    "    end if",
    R"(    if len(Request("PageSize")) > 0 then)",
    R"(     if isnumeric(Request("PageSize")) = true then)",
    R"(         PageSize = Request("PageSize"))",
    "     end if",
    "    end if",
    R"(    Session("PageSize") = PageSize)",
    "    ",
    R"(    if len(request("page")) > 0 then)",
    "    ",
    R"(        if isnumeric(request("page"))=true then)",
    "        ",
    R"(                if cdbl(request("page")) > 0 and cdbl(request("page")) <= rs.pagecount then)",
    "                  ",
    R"(                    Rs.AbsolutePage = request("page"))",
    "                    DefaultPosition = Rs.AbsolutePosition",
    "                ",
    "                end if",
    "                    ",
    "        end if",
    "        ",
    "    else",
    "            ",
    "            if Rs.Recordcount > 0 then",
    "            ",
    "                Rs.AbsolutePage = ceiling(DefaultPosition / Rs.PageSize)",
    "                                ",
    "                if Rs.PageSize >= Rs.Recordcount  then",
    "                    ",
    "                    Rs.AbsolutePage = 1",
    "                    ",
    "                end if",
    "            ",
    "                if AbsolutionPosition < 0 then",
    "                    ",
    "                    if Rs.Recordcount > 0 then",
    "                        ",
    "                        Rs.AbsolutePage = 1",
    "                    ",
    "                    end if",
    "                    ",
    "                end if",
    "                ",
    "            end if",
    "            ",
    "    end if",
    "    ",
    "    StartPosition = Rs.AbsolutePosition",
    "    AbsolutePage = Rs.AbsolutePage",
    "    ",
    "%>",
    "<html>",
    "<head>",
    R"(<script langauge="javascript">)",
    "    function window_onfocus() ",
    "{",
    "    document.frmfind.findstring.focus()",
    "}",
    "</script>",
    "<title>Spread Sheet</title>",
    R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)",
    R"(<link rel="stylesheet" href="css/spreadsheet.css" type="text/css">)",
    "</head>",
    "",
    R"~(<body bgcolor="#FFFFFF" LANGUAGE=javascript onfocus="return window_onfocus()">)~",
    "",
    R"(<table width="100%" border="0" cellspacing="0" cellpadding="0">)",
    "  <tr>",
    R"(    <td><font face="Arial, Helvetica, sans-serif" size="2"><b><font size="5">Spread Sheet</font></b></font><br>)",
    R"(      <b><font face="Arial, Helvetica, sans-serif" size="2">Total record(s):</font></b> )",
    R"(      <font face="Arial, Helvetica, sans-serif" size="2"><%=rs.recordcount%> </font><br>)",
    "    </td>",
    R"(    <td valign="top" align="right"> )",
    R"(      <div align="right"><font face="Arial, Helvetica, sans-serif" size="2">Version 1.0<a href="tutorial" target="_blank"><br>)",
    "        <br>",
    "        </a></font></div>",
    "    </td>",
    "  </tr>",
    "</table>",
    R"(<table width="100%" border="0" cellspacing="1" cellpadding="0">)",
    "  <tr> ",
    R"(    <td width="61%"> )",
    R"(      <form name="frmfind" method="post" action="find.asp">)",
    R"(        <p><font face="Arial, Helvetica, sans-serif" size="2">Find [F8]: )",
    R"~(          <input type="text" name="findstring" value="" Language=JAVASCRIPT onkeydown="return record_onkeydown(<%=startposition-1%>,0)">)~",
    "          in",
    R"(<select name="fieldidx">)",
};
const std::vector<QString> FieldListToFirstSeparator = {
    "</select>",
    R"(          <input type="submit" name="BtnFind" value="Find">)",
    R"~(          <input type="button" name="BtnRefresh" value = "Refresh" onClick="javascript:document.location.href('refresh.asp')")>)~",
    "         </font>",
    "      </form>",
    "    </td>",
    R"(<td width="21%">)",
    R"(      <form name="frmpagesize" method="post" action="edit.asp">)",
    R"(        <font face="Arial, Helvetica, sans-serif" size="2"> shows)",
    R"~(        <input type="text" name="pagesize" value=" <%=PageSize%>" size="3" maxlength="3" onfocusout="return submit()">)~",
    "        records per page </font>",
    "      </form>",
    "    </td>",
    R"(    <td width="18%"> )",
    R"(      <div align="right"> )",
    R"(        <form name="frmchangepage" method="post" action="edit.asp">)",
    R"(          <font face="Arial, Helvetica, sans-serif" size="2"> Page: )",
    R"~(          <input type="text" name="page" size="5" maxlength="5" value="<%=Rs.AbsolutePage%>" LANGUAGE=javascript onfocusout="return submit()">)~",
    "          / <%=Rs.Pagecount%></font> ",
    "        </form>",
    "      </div>",
    "    </td>",
    "  </tr>",
    "</table>",
    R"(<table width="100%" border="0" cellspacing="1"  bgcolor="#666666" cellpadding="0" height="70%">)",
    R"(<tr  valign="top"  bgcolor="#FFFFFF">)",
    "<td>",
    R"(<table width="100%" border="0" cellspacing="0" cellpadding="0" bgcolor="#FFFFFF">)",
    "  <tr> ",
};
const std::vector<QString> FirstSeparatorToHeaders = {
    "  </tr>",
    "  <tr> ",
};
const std::vector<QString> HeadersToSecondSeparator = {
    R"(<td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2">Action)",
    "       </font></td>",
    " ",
    "  </tr>",
    "  <tr> ",
};
const std::vector<QString> SecondSeparatorToRecordCells = {
    "  </tr>",
    "",
    "  <%",
    "  ",
    "  EndPosition = 0",
    "  ",
    "  if Rs.RecordCount > 0 then",
    "    ",
    "    for pageidx=1 to Rs.PageSize ",
    "",
    "%>",
    R"(  <tr id = row<%=Rs.AbsolutePosition%> align="left" valign="top"> )",
    R"(    <form name="form<%=Rs.AbsolutePosition%>" method="post" action="update.asp">)",
};
const std::vector<QString> RecordCellsToNewRecordCells = {
    "     <td>",
    R"(                <input type="hidden" name = "Record"  value="<%=Rs.AbsolutePosition%>">)",
    R"(                <input type="submit"  name="BtnUpdate" value="Update" >)",
    R"~(                <input type="button"  name="BtnDelete" value="Delete" onClick="javascript:deleterecord(form<%=Rs.AbsolutePosition%>)">)~",
    "            </td>",
    "    </form>",
    "   ",
    "  </tr>",
    "  ",
    "  <%",
    "                EndPosition = Rs.absoluteposition",
    "                rs.movenext",
    "                ",
    "                if Rs.EOF = true then",
    "                    exit for",
    "                end if",
    "        ",
    "        next",
    "        ",
    "        If mode = 2 then",
    "            DefaultPosition = EndPosition",
    "        end if",
    "    ",
    "        Rs.Absolutepage = Absolutepage",
    "    ",
    "",
    "    end if",
    "    ",
    "    ",
    "    ",
    "%>",
    R"(<tr id = rownewrecord align="left" valign="top"> )",
    R"(    <form name="formnewrecord" method="post" action="addnew.asp">)",
};
const std::vector<QString> NewRecordCellsToScript = {
    "    <td>",
    R"(        <input type="submit"  name="BtnUpdate" value="Add new" >)",
    "    </td>",
    "    </form>",
    "  </tr>",
    "</table>",
    "",
    "</td>",
    "",
    "</tr>",
    "",
    "</table>",
    "",
    "",
    "",
    "<br>",
    R"(<table width="100%" border="0" cellspacing="0" cellpadding="0">)",
    "  <tr>",
    "    <td> ",
    R"(      <div align="right">)",
    R"~(        <input type="button" name="BtnPreviousPage" value="&lt;&lt; Previous" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage-1%>')">)~",
    R"~(        <input type="button" name="BtnNextPage" value="Next &gt;&gt;" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage+1%>')">)~",
    "      </div>",
    "    </td>",
    "  </tr>",
    "</table>",
    "",
};
const std::vector<QString> ScriptToFocusHighlights = {
    R"(<script language="javascript">)",
    "",
    "    var recordcount;",
    "    var absolutepage;",
    "    var pagecount;",
    "    var pagesize; ",
    "    var startposition;",
    "    var endposition;",
    "    var fieldcount;",
    "",
    "    var isloading;",
    "    var isscrolling;",
    "    ",
    "    var currentform;",
    "    var currentrow;",
    "    ",
    "    recordcount = <%=Rs.Recordcount%>;",
    "    absolutepage = <%=AbsolutePage%>;",
    "    pagecount = <%=Rs.pagecount%>;",
    "    pagesize = <%=Rs.pagesize%>;",
    "    startposition = <%=StartPosition%>;",
    "    endposition = <%=EndPosition%>;",
    "    fieldcount = <%=Rs.Fields.count%>;",
    "    ",
    "    isloading = -1;",
    "    isscrolling = -1;",
    "",
    "    function deleterecord(myform)",
    "    {",
    "        myform.action='delete.asp';",
    "        myform.submit();",
    "    }",
    "    ",
    "    function record_onfocus(row,thisform) {",
    "                        ",
    "             record_onfocusout(currentrow,currentform);",
    "            row.style.backgroundColor = '#CCCCCC';",
};
const std::vector<QString> FocusHighlightsToFocusOutHighlights = {
    "            currentform = thisform;",
    "            currentrow = row;",
    "            ",
    "    }",
    "        ",
    "    function record_onfocusout(row,thisform){",
    "            row.style.backgroundColor = '#FFFFFF'",
};
const std::vector<QString> FocusOutHighlightsToEnd = {
    "    }",
    "    ",
    "        <% if defaultposition > 0 then%>",
    "            ",
    R"(             currentform= document.forms("form<%=DefaultPosition%>");)",
    "             currentrow= row<%=DefaultPosition%>;",
    R"(             record_onfocus(row<%=DefaultPosition%>,document.forms("form<%=DefaultPosition%>"));)",
    R"(             document.forms("form<%=DefaultPosition%>").txtfield0.focus();)",
    "            ",
    "        <%end if%>",
    "                    ",
    "  <%select case mode%>",
    "  <%case 1%>",
    "        formnewrecord.txtfield0.focus();",
    "  <%case 2%>",
    "  <%case else%>",
    "          document.frmfind.findstring.focus();",
    "  <%end select%>",
    "        ",
    "    function record_onkeydown(recordid,txtfieldid) {",
    "                            ",
    "            isscrolling = 0;",
    "            ",
    "            if (recordcount == 0)",
    "            {",
    "                return 0;",
    "            }",
    "            ",
    "            Key = window.event.keyCode;",
    "",
    "            if (Key== 33)",
    "            {",
    "                if ((absolutepage > 1) && (pagecount > 1))",
    "                {",
    "                    if (isloading==-1)",
    "                    {",
    "                        document.location.href('edit.asp?page=' + (absolutepage -1));",
    "                        ",
    "                    }",
    "                    isloading = 0;",
    "                } ",
    "            }",
    "            ",
    "            else if (Key == 34)",
    "            {",
    "                if (absolutepage < pagecount)",
    "                {",
    "                    if (isloading==-1)",
    "                    {",
    "                        document.location.href('edit.asp?page=' + (absolutepage +1));",
    "                    }",
    "                    isloading = 0;",
    "                } ",
    "            }",
    "            else if (Key==35)",
    R"(                    document.forms("form" + endposition).item("txtfield" + txtfieldid).focus();)",
    "",
    "            else if (Key==36)",
    R"(                    document.forms("form" + startposition).item("txtfield" + txtfieldid).focus();)",
    "",
    "            else if (Key==38)",
    "            {",
    "                if (recordid > startposition)",
    "                {",
    R"(                    document.forms("form" + (recordid - 1)).item("txtfield" + txtfieldid).focus();)",
    "                }",
    "            ",
    "                else if (recordid = startposition)",
    "                {",
    "                    if (absolutepage  > 1)",
    "                    {",
    "                        if (isloading==-1)",
    "                        {",
    "                            document.location.href('edit.asp?mode=2&page=' + (absolutepage - 1));",
    "                        }",
    "                        isloading = 0;",
    "                    } ",
    "                }",
    "            }",
    "            ",
    "            else if (Key==40)",
    "            {",
    "                if (recordid < endposition && recordid < recordcount)",
    "                {",
    R"(                    document.forms("form" + (recordid + 1)).item("txtfield" + txtfieldid).focus();)",
    "                } ",
    "                else if (recordid = endposition)",
    "                {",
    "                    if (absolutepage < pagecount)",
    "                    {",
    "                        if (isloading==-1)",
    "                        {",
    "                            document.location.href('edit.asp?page=' + (absolutepage +1));",
    "                            ",
    "                        }",
    "                        isloading = 0;",
    "                    } ",
    "                }",
    "            }",
    "                        ",
    "            else if (Key==115)",
    "                document.location.href('refresh.asp');",
    "                ",
    "            else if (Key==119)",
    "            {",
    R"(                document.frmfind.findstring.value= "";)",
    "                document.frmfind.findstring.focus();",
    "            };",
    "        };",
    "        ",
    "        function record_onkeyup(recordid,txtfieldid) {",
    "        ",
    "            isscrolling = -1;",
    "        };",
    "        ",
    "</script>",
    "</body>",
    "</html>",
    "<%",
    "",
    R"(            Set Session("Rs") = Rs)",
    "",
    "%>",
    "",
};

// What the fields put into edit.asp.
struct FieldParts {
    QString columns;  // the separator rows' column span: one per field and Action
    std::vector<QString> options;
    std::vector<QString> headers;
    std::vector<QString> recordCells;
    std::vector<QString> newRecordCells;
    std::vector<QString> focusHighlights;
    std::vector<QString> focusOutHighlights;
};

void append(std::vector<QString>& lines, const std::vector<QString>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

std::vector<QString> editScript(const FieldParts& fields)
{
    std::vector<QString> lines;
    append(lines, ScriptToFocusHighlights);
    append(lines, fields.focusHighlights);
    append(lines, FocusHighlightsToFocusOutHighlights);
    append(lines, fields.focusOutHighlights);
    append(lines, FocusOutHighlightsToEnd);
    return lines;
}

std::vector<QString> editPage(const FieldParts& fields)
{
    std::vector<QString> lines = {VersionedStamp};
    append(lines, HeadToFieldList);
    append(lines, fields.options);
    append(lines, FieldListToFirstSeparator);
    lines.push_back(R"(    <td bgcolor="#CCCCCC" colspan=")" + fields.columns + R"("></td>)");
    append(lines, FirstSeparatorToHeaders);
    append(lines, fields.headers);
    append(lines, HeadersToSecondSeparator);
    lines.push_back(R"(    <td bgcolor="#666666" colspan=")" + fields.columns + R"("></td>)");
    append(lines, SecondSeparatorToRecordCells);
    append(lines, fields.recordCells);
    append(lines, RecordCellsToNewRecordCells);
    append(lines, fields.newRecordCells);
    append(lines, NewRecordCellsToScript);
    append(lines, editScript(fields));
    return lines;
}

// ID (adInteger, 4), Name (adVarWChar, 50), Notes (adLongVarWChar), Active (adBoolean).
const std::vector<Field> CustomerFields = {
    {"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"Notes", fq::adLongVarWChar, 1073741823},
    {"Active", fq::adBoolean, 2}};

const FieldParts CustomerParts = {
    "5",
    {
        R"(<option value="0">ID</option>)",
        R"(<option value="1">Name</option>)",
        R"(<option value="2">Notes</option>)",
        R"(<option value="3">Active</option>)",
    },
    {
        R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)",
        R"(      <a href= "sort.asp?sort=ID">ID&nbsp )",
        "      </a> </font></td>",
        R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)",
        R"(      <a href= "sort.asp?sort=Name">Name&nbsp )",
        "      </a> </font></td>",
        R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)",
        R"(      <a href= "sort.asp?sort=Notes">Notes&nbsp )",
        "      </a> </font></td>",
        R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)",
        R"(      <a href= "sort.asp?sort=Active">Active&nbsp )",
        "      </a> </font></td>",
    },
    {
        "      <td>",
        "                    <!--ID-->",
        R"~(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength="4" size ="0.4" LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">)~",
        "      </td>",
        "      <td>",
        "                    <!--Name-->",
        R"~(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield1"  value="<%=Server.HTMLEncode(Rs(1) & "")%>" maxlength="50" size ="5" LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,1)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,1)">)~",
        "      </td>",
        "      <td>",
        "                    <!--Notes-->",
        R"~(        &nbsp&nbsp<textarea wrap="OFF" name="txtfield2" maxlength="1073741823"  LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)"><%=Server.HTMLEncode(Rs(2) & "")%></textarea>)~",
        "      </td>",
        "      <td>",
        "                    <!--Active-->",
        R"(<input type="radio" name="txtfield3"  value=1)",
        "              <%if Rs(3) = True then%>",
        "                        checked",
        "              <%end if%>",
        "              ",
        R"~(               language=javascript onMouseOver="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onFocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)">)~",
        "              Yes",
        R"(              <input type="radio" name="txtfield3"  value=0)",
        "              <% if not Rs(3) = True then%>",
        "                        checked",
        "              <%end if%>",
        R"~(               language=javascript onMouseOver="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onFocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)">)~",
        "              ",
        "              No",
        "      </td>",
    },
    {
        "      <td>",
        "                    <!-- ID -->",
        R"~(        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength="4" size ="0.4" LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">)~",
        "      </td>",
        "      <td>",
        "                    <!-- Name -->",
        R"~(        &nbsp;<input  class="Grid" type="text" name="txtfield1"  maxlength="50" size ="5" LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,1)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,1)">)~",
        "      </td>",
        "      <td>",
        "                    <!-- Notes -->",
        R"~(        &nbsp;<textarea wrap="OFF" name="txtfield2" maxlength="1073741823"  LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)"></textarea>)~",
        "      </td>",
        "      <td>",
        "                    <!-- Active -->",
        R"(<input type="radio" name="txtfield3" value=1)",
        "              <%if Rs(3) = True then%>",
        "                        checked",
        "              <%end if%>",
        "              ",
        R"~(               language=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onFocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)">)~",
        "              Yes",
        R"(              <input type="radio" name="txtfield3"  value=0)",
        "              <% if not Rs(3) = True then%>",
        "                        checked",
        "              <%end if%>",
        R"~(               language=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onFocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)">)~",
        "              ",
        "              No",
        "      </td>",
    },
    {
        "                        thisform.txtfield0.style.backgroundColor = '#CCCCCC';",
        "                        ",
        "                        thisform.txtfield1.style.backgroundColor = '#CCCCCC';",
        "                        ",
        "                        thisform.txtfield2.style.backgroundColor = '#CCCCCC';",
        "                        ",
        "                        thisform.txtfield3(0).style.backgroundColor = '#CCCCCC';",
        "                        ",
    },
    {
        "                        thisform.txtfield0.style.backgroundColor = '#FFFFFF';",
        "                        ",
        "                        thisform.txtfield1.style.backgroundColor = '#FFFFFF';",
        "                        ",
        "                        thisform.txtfield2.style.backgroundColor = '#FFFFFF';",
        "                        ",
        "                        thisform.txtfield3(0).style.backgroundColor = '#FFFFFF';",
        "                        ",
    },
};

// One text field whose name holds a blank, under a "," decimal separator.
const FieldParts FirstNameParts = {
    "2",
    {
        R"(<option value="0">First Name</option>)",
    },
    {
        R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)",
        R"(      <a href= "sort.asp?sort=First Name">First Name&nbsp )",
        "      </a> </font></td>",
    },
    {
        "      <td>",
        "                    <!--First Name-->",
        R"~(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength="255" size ="25,5" LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">)~",
        "      </td>",
    },
    {
        "      <td>",
        "                    <!-- First Name -->",
        R"~(        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength="255" size ="25,5" LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">)~",
        "      </td>",
    },
    {
        "                        thisform.txtfield0.style.backgroundColor = '#CCCCCC';",
        "                        ",
    },
    {
        "                        thisform.txtfield0.style.backgroundColor = '#FFFFFF';",
        "                        ",
    },
};

class SheetEditPageTest : public ::testing::Test {
protected:
    QTemporaryDir site;
    fq::GenerationContext context = fixedContext();

    QByteArray write(const std::vector<Field>& fields)
    {
        fq::WriteSheetEditPage("DSN=shop", fieldsRecordset(fields, "select * from [Customers]"), site.path(),
                               context);
        return readBytes(site.filePath("edit.asp"));
    }
    QStringList lines(const std::vector<Field>& fields)
    {
        return QString::fromLatin1(write(fields)).split("\r\n");
    }
};

TEST_F(SheetEditPageTest, WritesTheCustomerTablesPage)
{
    EXPECT_TRUE(sameBytes(crlfLines(editPage(CustomerParts)), write(CustomerFields)));
}

TEST_F(SheetEditPageTest, WritesAPageWithoutFields)
{
    EXPECT_TRUE(sameBytes(crlfLines(editPage({"1", {}, {}, {}, {}, {}, {}})), write({})));
}

TEST_F(SheetEditPageTest, InsertsFieldNamesUnchangedAndUsesTheRegionalDecimalSeparator)
{
    context.regional.decimalSeparator = ",";
    EXPECT_TRUE(sameBytes(crlfLines(editPage(FirstNameParts)), write({{"First Name", fq::adVarWChar, 255}})));
}

TEST_F(SheetEditPageTest, OverwritesAnEarlierPage)
{
    writeBytes(site.filePath("edit.asp"), QByteArray("an older page\r\n").repeated(1000));
    EXPECT_TRUE(sameBytes(crlfLines(editPage(CustomerParts)), write(CustomerFields)));
}

// Every type but yes/no and long wide text gets a text input, long narrow
// text and long binary included.
TEST_F(SheetEditPageTest, OtherTypesGetATextInput)
{
    const std::vector<std::tuple<int, qint64, QString>> cases = {
        {fq::adLongVarChar, 2147483647, "214748364.7"},
        {fq::adLongVarBinary, 16, "1.6"},
        {fq::adWChar, 10, "1"},
        {fq::adDBTimeStamp, 16, "1.6"},
        {fq::adDouble, 8, "0.8"},
    };
    for (const auto& [type, size, figure] : cases) {
        const QStringList page = lines({{"F", type, size}});
        const QString record =
            R"(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength=")"
            + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onmouseover=)";
        const QString newRecord = R"(        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength=")"
                                + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onMouseOver=)";
        EXPECT_EQ(page.filter(record).size(), 1) << type;
        EXPECT_EQ(page.filter(newRecord).size(), 1) << type;
        EXPECT_TRUE(page.filter("<textarea").isEmpty()) << type;
        EXPECT_TRUE(page.filter(R"(type="radio")").isEmpty()) << type;
    }
}

TEST(SheetSizeFigure, IsTheDefinedSizeOverTenAsTheShortestDecimal)
{
    const std::vector<std::tuple<qint64, QString, QString>> cases = {
        {50, ".", "5"},     {255, ".", "25.5"},  {4, ".", "0.4"},   {0, ".", "0"},
        {1073741823, ".", "107374182.3"},        {-1, ".", "-0.1"}, {255, ",", "25,5"},
        {4, ",", "0,4"},    {50, ",", "5"},
    };
    for (const auto& [size, separator, figure] : cases) {
        fq::RegionalSettings regional;
        regional.decimalSeparator = separator;
        EXPECT_EQ(fq::sheetSizeFigure(size, regional), figure) << size << " " << separator.toStdString();
    }
}

// The script half alone, for three fields whose second is yes/no: its
// highlight lines paint the first radio button of the pair.
TEST(SheetEditScript, PaintsTheFirstRadioButtonOfAYesNoField)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("script.asp");
    {
        fq::GeneratedFile out(path, fq::GenerationContext{});
        fq::WriteSheetEditScript(out, fieldsRecordset({{"Code", fq::adVarWChar, 10},
                                                       {"Paid", fq::adBoolean, 2},
                                                       {"Total", fq::adCurrency, 8}},
                                                      "select * from [Orders]"));
        out.close();
    }
    FieldParts parts;
    parts.focusHighlights = {
        "                        thisform.txtfield0.style.backgroundColor = '#CCCCCC';",
        "                        ",
        "                        thisform.txtfield1(0).style.backgroundColor = '#CCCCCC';",
        "                        ",
        "                        thisform.txtfield2.style.backgroundColor = '#CCCCCC';",
        "                        ",
    };
    parts.focusOutHighlights = {
        "                        thisform.txtfield0.style.backgroundColor = '#FFFFFF';",
        "                        ",
        "                        thisform.txtfield1(0).style.backgroundColor = '#FFFFFF';",
        "                        ",
        "                        thisform.txtfield2.style.backgroundColor = '#FFFFFF';",
        "                        ",
    };
    EXPECT_TRUE(sameBytes(crlfLines(editScript(parts)), readBytes(path)));
}

} // namespace
