#include "codegen/WebReport.h"

namespace fq {

void BuildWebReport(const QString& connectionString, const Recordset& clone,
                    const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);

    GeneratedFile page(target, context);
    page.line("<%");
    page.line("Dim Cn");
    page.line("Dim Rs");
    page.line("Dim Connstr");
    page.line(R"(Connstr = ")" + connectionString + R"(")");
    page.line(R"(Set Cn = server.CreateObject("adodb.connection"))");
    page.line("Cn.Open Connstr");
    page.line("");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line(R"(Rs.Open ")" + clone.source() + R"(", Cn, 1, 1)");
    page.line("%>");
    page.line("<html>");
    page.line("<head>");
    page.line(htmlStampLine(context));
    page.line("<title>" + clone.source() + "</title>");
    page.line(R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)");
    page.line("</head>");
    page.line("");
    page.line(R"(<body bgcolor="#FFFFFF" text="#000000">)");
    page.line("<b>Source:</b>" + clone.source());
    page.line("<br>");
    page.line("<b>Data Date Time:</b> <%=now()%>");
    page.line("<br>");
    page.line("<b>Record count:</b> <%=rs.recordcount%>");
    page.line(R"(<table width="100%" border="1" cellspacing="0" cellpadding="0">)");
    page.line("  <tr> ");
    for (int i = 0; i < clone.fieldCount(); ++i)
        page.line(R"(    <td bgcolor="#999999">)" + clone.field(i).name + "&nbsp</td>");
    page.line("  </tr>");
    page.line("  <%");
    page.line("    Do Until Rs.eof");
    page.line("%>");
    page.line("  <tr> ");
    for (int i = 0; i < clone.fieldCount(); ++i)
        page.line("    <td><%=Rs(" + QString::number(i) + ")%>&nbsp</td>");
    page.line("  </tr>");
    page.line("  <%");
    page.line("        rs.movenext");
    page.line("    Loop");
    page.line("");
    page.line("    rs.close");
    page.line("    cn.close");
    page.line("%>");
    page.line("</table>");
    page.line("</body>");
    page.line("</html>");
    page.close();
}

} // namespace fq
