#include "codegen/AspShared.h"
#include "codegen/AspSpreadsheet.h"

namespace fq {

void WriteSheetEditPage(const QString&, const Recordset& clone, const QString& folder,
                        const GenerationContext& context)
{
    const int n = clone.fieldCount();
    const QString columns = QString::number(n + 1);

    GeneratedFile out(pathInFolder(folder, "edit.asp"), context);
    out.line(versionedHtmlStampLine(context));
    out.line(R"(<!-- #include File= "general.asp" -->)");
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("    Dim bmark");
    out.line("    Dim PageIdx");
    out.line("    ");
    out.line("    Dim AbsolutePage");
    out.line("    Dim DefaultPosition");
    out.line("    Dim StartPosition");
    out.line("    Dim EndPosition");
    out.line("    Dim mode");
    out.line("    ");
    out.line("    Dim size");
    out.line("    Dim MaxLength");
    out.line("    Dim ColumnName");
    out.line("    ");
    out.line("    'mode");
    out.line("    '1: Add");
    out.line("    '2: Scroll up");
    out.line("    ");
    out.line(R"(    mode = request("mode"))");
    out.line("    ");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line("    ");
    out.line("    DefaultPosition = Rs.AbsolutePosition");
    out.line("        ");
    out.line("    PageSize = 15");
    out.line(R"( if len(Session("PageSize")) > 0 then)");
    out.line(R"(     If isnumeric(Session("PageSize")) = true then)");
    out.line(R"(         PageSize = Session("PageSize"))");
    out.line("     end if ");
    out.line("    end if");
    out.line(R"(    if len(Request("PageSize")) > 0 then)");
    out.line(R"(     if isnumeric(Request("PageSize")) = true then)");
    out.line(R"(         PageSize = Request("PageSize"))");
    out.line("     end if");
    out.line("    end if");
    out.line(R"(    Session("PageSize") = PageSize)");
    out.line("    ");
    out.line(R"(    if len(request("page")) > 0 then)");
    out.line("    ");
    out.line(R"(        if isnumeric(request("page"))=true then)");
    out.line("        ");
    out.line(R"(                if cdbl(request("page")) > 0 and cdbl(request("page")) <= rs.pagecount then)");
    out.line("                  ");
    out.line(R"(                    Rs.AbsolutePage = request("page"))");
    out.line("                    DefaultPosition = Rs.AbsolutePosition");
    out.line("                ");
    out.line("                end if");
    out.line("                    ");
    out.line("        end if");
    out.line("        ");
    out.line("    else");
    out.line("            ");
    out.line("            if Rs.Recordcount > 0 then");
    out.line("            ");
    out.line("                Rs.AbsolutePage = ceiling(DefaultPosition / Rs.PageSize)");
    out.line("                                ");
    out.line("                if Rs.PageSize >= Rs.Recordcount  then");
    out.line("                    ");
    out.line("                    Rs.AbsolutePage = 1");
    out.line("                    ");
    out.line("                end if");
    out.line("            ");
    out.line("                if AbsolutionPosition < 0 then");
    out.line("                    ");
    out.line("                    if Rs.Recordcount > 0 then");
    out.line("                        ");
    out.line("                        Rs.AbsolutePage = 1");
    out.line("                    ");
    out.line("                    end if");
    out.line("                    ");
    out.line("                end if");
    out.line("                ");
    out.line("            end if");
    out.line("            ");
    out.line("    end if");
    out.line("    ");
    out.line("    StartPosition = Rs.AbsolutePosition");
    out.line("    AbsolutePage = Rs.AbsolutePage");
    out.line("    ");
    out.line("%>");
    out.line("<html>");
    out.line("<head>");
    out.line(R"(<script langauge="javascript">)");
    out.line("    function window_onfocus() ");
    out.line("{");
    out.line("    document.frmfind.findstring.focus()");
    out.line("}");
    out.line("</script>");
    out.line("<title>Spread Sheet</title>");
    out.line(R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)");
    out.line(R"(<link rel="stylesheet" href="css/spreadsheet.css" type="text/css">)");
    out.line("</head>");
    out.line("");
    out.line(R"~(<body bgcolor="#FFFFFF" LANGUAGE=javascript onfocus="return window_onfocus()">)~");
    out.line("");
    out.line(R"(<table width="100%" border="0" cellspacing="0" cellpadding="0">)");
    out.line("  <tr>");
    out.line(R"(    <td><font face="Arial, Helvetica, sans-serif" size="2"><b><font size="5">Spread Sheet</font></b></font><br>)");
    out.line(R"(      <b><font face="Arial, Helvetica, sans-serif" size="2">Total record(s):</font></b> )");
    out.line(R"(      <font face="Arial, Helvetica, sans-serif" size="2"><%=rs.recordcount%> </font><br>)");
    out.line("    </td>");
    out.line(R"(    <td valign="top" align="right"> )");
    out.line(QString(R"(      <div align="right"><font face="Arial, Helvetica, sans-serif" size="2">Version 1.0)")
             + R"(<a href="tutorial" target="_blank"><br>)");
    out.line("        <br>");
    out.line("        </a></font></div>");
    out.line("    </td>");
    out.line("  </tr>");
    out.line("</table>");
    out.line(R"(<table width="100%" border="0" cellspacing="1" cellpadding="0">)");
    out.line("  <tr> ");
    out.line(R"(    <td width="61%"> )");
    out.line(R"(      <form name="frmfind" method="post" action="find.asp">)");
    out.line(R"(        <p><font face="Arial, Helvetica, sans-serif" size="2">Find [F8]: )");
    out.line(R"~(          <input type="text" name="findstring" value="" Language=JAVASCRIPT onkeydown="return record_onkeydown(<%=startposition-1%>,0)">)~");
    out.line("          in");
    out.line(R"(<select name="fieldidx">)");
    for (int i = 0; i < n; ++i)
        out.line(R"(<option value=")" + QString::number(i) + R"(">)" + clone.field(i).name + "</option>");
    out.line("</select>");
    out.line(R"(          <input type="submit" name="BtnFind" value="Find">)");
    out.line(R"~(          <input type="button" name="BtnRefresh" value = "Refresh" onClick="javascript:document.location.href('refresh.asp')")>)~");
    out.line("         </font>");
    out.line("      </form>");
    out.line("    </td>");
    out.line(R"(<td width="21%">)");
    out.line(R"(      <form name="frmpagesize" method="post" action="edit.asp">)");
    out.line(R"(        <font face="Arial, Helvetica, sans-serif" size="2"> shows)");
    out.line(R"~(        <input type="text" name="pagesize" value=" <%=PageSize%>" size="3" maxlength="3" onfocusout="return submit()">)~");
    out.line("        records per page </font>");
    out.line("      </form>");
    out.line("    </td>");
    out.line(R"(    <td width="18%"> )");
    out.line(R"(      <div align="right"> )");
    out.line(R"(        <form name="frmchangepage" method="post" action="edit.asp">)");
    out.line(R"(          <font face="Arial, Helvetica, sans-serif" size="2"> Page: )");
    out.line(R"~(          <input type="text" name="page" size="5" maxlength="5" value="<%=Rs.AbsolutePage%>" LANGUAGE=javascript onfocusout="return submit()">)~");
    out.line("          / <%=Rs.Pagecount%></font> ");
    out.line("        </form>");
    out.line("      </div>");
    out.line("    </td>");
    out.line("  </tr>");
    out.line("</table>");
    out.line(R"(<table width="100%" border="0" cellspacing="1"  bgcolor="#666666" cellpadding="0" height="70%">)");
    out.line(R"(<tr  valign="top"  bgcolor="#FFFFFF">)");
    out.line("<td>");
    out.line(R"(<table width="100%" border="0" cellspacing="0" cellpadding="0" bgcolor="#FFFFFF">)");
    out.line("  <tr> ");
    out.line(R"(    <td bgcolor="#CCCCCC" colspan=")" + columns + R"("></td>)");
    out.line("  </tr>");
    out.line("  <tr> ");
    for (int i = 0; i < n; ++i) {
        const QString& name = clone.field(i).name;
        out.line(R"(    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp)");
        out.line(R"(      <a href= "sort.asp?sort=)" + name + R"(">)" + name + "&nbsp ");
        out.line("      </a> </font></td>");
    }
    out.line(R"(<td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2">Action)");
    out.line("       </font></td>");
    out.line(" ");
    out.line("  </tr>");
    out.line("  <tr> ");
    out.line(R"(    <td bgcolor="#666666" colspan=")" + columns + R"("></td>)");
    out.line("  </tr>");
    out.line("");
    out.line("  <%");
    out.line("  ");
    out.line("  EndPosition = 0");
    out.line("  ");
    out.line("  if Rs.RecordCount > 0 then");
    out.line("    ");
    out.line("    for pageidx=1 to Rs.PageSize ");
    out.line("");
    out.line("%>");
    out.line(R"(  <tr id = row<%=Rs.AbsolutePosition%> align="left" valign="top"> )");
    out.line(R"(    <form name="form<%=Rs.AbsolutePosition%>" method="post" action="update.asp">)");
    for (int i = 0; i < n; ++i) {
        const Field& field = clone.field(i);
        const QString index = QString::number(i);
        const QString maxLength = QString::number(field.definedSize);
        out.line("      <td>");
        out.line("                    <!--" + field.name + "-->");
        if (field.type == adBoolean) {
            out.line(R"(<input type="radio" name="txtfield)" + index + R"("  value=1)");
            out.line("              <%if Rs(" + index + ") = True then%>");
            out.line("                        checked");
            out.line("              <%end if%>");
            out.line("              ");
            out.line(R"~(               language=javascript onMouseOver="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onFocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)">)~");
            out.line("              Yes");
            out.line(R"(              <input type="radio" name="txtfield)" + index + R"("  value=0)");
            out.line("              <% if not Rs(" + index + ") = True then%>");
            out.line("                        checked");
            out.line("              <%end if%>");
            out.line(R"~(               language=javascript onMouseOver="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onFocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)">)~");
            out.line("              ");
            out.line("              No");
        } else if (field.type == adLongVarWChar) {
            out.line(R"(        &nbsp&nbsp<textarea wrap="OFF" name="txtfield)" + index + R"(" maxlength=")" + maxLength
                     + R"~("  LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)">)~"
                     + aspValueBlock(i) + "</textarea>");
        } else {
            out.line(R"(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield)" + index + R"("  value=")"
                     + aspValueBlock(i) + R"(" maxlength=")" + maxLength + R"(" size =")"
                     + sheetSizeFigure(field.definedSize, context.regional)
                     + R"~(" LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,)~"
                     + index + R"~()" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,)~" + index + R"~()">)~");
        }
        out.line("      </td>");
    }
    out.line("     <td>");
    out.line(R"(                <input type="hidden" name = "Record"  value="<%=Rs.AbsolutePosition%>">)");
    out.line(R"(                <input type="submit"  name="BtnUpdate" value="Update" >)");
    out.line(R"~(                <input type="button"  name="BtnDelete" value="Delete" onClick="javascript:deleterecord(form<%=Rs.AbsolutePosition%>)">)~");
    out.line("            </td>");
    out.line("    </form>");
    out.line("   ");
    out.line("  </tr>");
    out.line("  ");
    out.line("  <%");
    out.line("                EndPosition = Rs.absoluteposition");
    out.line("                rs.movenext");
    out.line("                ");
    out.line("                if Rs.EOF = true then");
    out.line("                    exit for");
    out.line("                end if");
    out.line("        ");
    out.line("        next");
    out.line("        ");
    out.line("        If mode = 2 then");
    out.line("            DefaultPosition = EndPosition");
    out.line("        end if");
    out.line("    ");
    out.line("        Rs.Absolutepage = Absolutepage");
    out.line("    ");
    out.line("");
    out.line("    end if");
    out.line("    ");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.line(R"(<tr id = rownewrecord align="left" valign="top"> )");
    out.line(R"(    <form name="formnewrecord" method="post" action="addnew.asp">)");
    for (int i = 0; i < n; ++i) {
        const Field& field = clone.field(i);
        const QString index = QString::number(i);
        const QString maxLength = QString::number(field.definedSize);
        out.line("      <td>");
        out.line("                    <!-- " + field.name + " -->");
        if (field.type == adBoolean) {
            out.line(R"(<input type="radio" name="txtfield)" + index + R"(" value=1)");
            out.line("              <%if Rs(" + index + ") = True then%>");
            out.line("                        checked");
            out.line("              <%end if%>");
            out.line("              ");
            out.line(R"~(               language=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onFocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)">)~");
            out.line("              Yes");
            out.line(R"(              <input type="radio" name="txtfield)" + index + R"("  value=0)");
            out.line("              <% if not Rs(" + index + ") = True then%>");
            out.line("                        checked");
            out.line("              <%end if%>");
            out.line(R"~(               language=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onFocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)">)~");
            out.line("              ");
            out.line("              No");
        } else if (field.type == adLongVarWChar) {
            out.line(R"(        &nbsp;<textarea wrap="OFF" name="txtfield)" + index + R"(" maxlength=")" + maxLength
                     + R"~("  LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)"></textarea>)~");
        } else {
            out.line(R"(        &nbsp;<input  class="Grid" type="text" name="txtfield)" + index + R"("  maxlength=")" + maxLength
                     + R"(" size =")" + sheetSizeFigure(field.definedSize, context.regional)
                     + R"~(" LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,)~"
                     + index + R"~()" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,)~" + index + R"~()">)~");
        }
        out.line("      </td>");
    }
    out.line("    <td>");
    out.line(R"(        <input type="submit"  name="BtnUpdate" value="Add new" >)");
    out.line("    </td>");
    out.line("    </form>");
    out.line("  </tr>");
    out.line("</table>");
    out.line("");
    out.line("</td>");
    out.line("");
    out.line("</tr>");
    out.line("");
    out.line("</table>");
    out.line("");
    out.line("");
    out.line("");
    out.line("<br>");
    out.line(R"(<table width="100%" border="0" cellspacing="0" cellpadding="0">)");
    out.line("  <tr>");
    out.line("    <td> ");
    out.line(R"(      <div align="right">)");
    out.line(R"~(        <input type="button" name="BtnPreviousPage" value="&lt;&lt; Previous" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage-1%>')">)~");
    out.line(R"~(        <input type="button" name="BtnNextPage" value="Next &gt;&gt;" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage+1%>')">)~");
    out.line(R"(      </div>)");
    out.line("    </td>");
    out.line("  </tr>");
    out.line("</table>");
    out.line("");
    WriteSheetEditScript(out, clone);
    out.close();
}

} // namespace fq
