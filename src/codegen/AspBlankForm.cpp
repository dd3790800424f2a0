#include "codegen/AspBlankForm.h"

#include <QFileInfo>

namespace fq {

void BuildASPBlankForm(const QString& connectionString, const Recordset& clone,
                       const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);

    GeneratedFile page(target, context);
    page.line("<html>");
    page.line("<head>");
    page.line(htmlStampLine(context));
    page.line("<title>Form 1</title>");
    page.line(R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)");
    page.line("</head>");
    page.line("");
    page.line(R"(<body bgcolor="#FFFFFF" text="#000000">)");
    page.line(R"(<form name="form1" method="post" action="save.asp">)");
    page.line("  <center>");
    page.line(R"(  <table width="100%" border="1" cellspacing="0" cellpadding="0">)");
    page.line("    <tr> ");
    page.line(R"(      <td colspan="2"><font face="Arial, Helvetica, sans-serif" size="2">Form 1</font></td>)");
    page.line("    </tr>");
    for (int i = 0; i < clone.fieldCount(); ++i) {
        page.line("    <tr> ");
        page.line(R"(      <td width="30%"><font face="Arial, Helvetica, sans-serif" size="2">)"
                  + clone.field(i).name + ":</font></td>");
        page.line("      <td> ");
        page.line(R"(        <input type="text" name="txtfield)" + QString::number(i) + R"(">)");
        page.line("      </td>");
        page.line("    </tr>");
    }
    page.line("    <tr> ");
    page.line(R"(      <td colspan="2"> )");
    page.line(R"(        <div align="center"> )");
    page.line(R"(          <input type="submit" name="Submit" value="Submit">)");
    page.line(R"(          <input type="reset" name="Reset" value="Reset">)");
    page.line("        </div>");
    page.line("      </td>");
    page.line("    </tr>");
    page.line("  </table>");
    page.line("  </center>");
    page.line("</form>");
    page.line("</body>");
    page.line("</html>");
    page.close();

    // The page's folder: the path less its last component ("." for a bare name).
    WriteSavePage(connectionString, clone.clone(), QFileInfo(target).path(), context);
}

void WriteSavePage(const QString& connectionString, const Recordset& recordset,
                   const QString& folder, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, recordset);

    GeneratedFile page(pathInFolder(folder, "save.asp"), context);
    page.line(htmlStampLine(context));
    page.line("<%");
    page.line("Dim Cn");
    page.line("Dim Rs");
    page.line("Dim Connstr");
    page.line(R"(Connstr = ")" + connectionString + R"(")");
    page.line(R"(Set Cn = server.CreateObject("adodb.connection"))");
    page.line("Cn.Open Connstr");
    page.line("");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line(R"(Rs.Open ")" + recordset.source() + R"(", Cn, 1, 3)");
    page.line("Rs.AddNew");
    for (int i = 0; i < recordset.fieldCount(); ++i)
        page.line(R"(Rs(")" + recordset.field(i).name + R"(") = Request("txtfield)"
                  + QString::number(i) + R"("))");
    page.line("Rs.Update");
    page.line("Rs.Close");
    page.line(R"(Response.write "Record updated")");
    page.line("%>");
    page.close();
}

} // namespace fq
