#include "codegen/AspEditSite.h"

namespace fq {

// No page of this site carries a stamp line; the context says where the
// pages go before they are moved into place.
void BuildASPEditForm(const QString& connectionString, const Recordset& clone,
                      const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);

    WriteAddnewPage(connectionString, clone, target, context);
    WriteCancelPage(connectionString, clone, target, context);
    WriteDefaultPage(connectionString, clone, target, context);
    WriteDeletePage(connectionString, clone, target, context);
    WriteEditPage(connectionString, clone, target, context);
    WriteGotoPage(connectionString, clone, target, context);
    WriteMoveFirstPage(connectionString, clone, target, context);
    WriteMoveLastPage(connectionString, clone, target, context);
    WriteMoveNextPage(connectionString, clone, target, context);
    WriteMovePreviousPage(connectionString, clone, target, context);
    WriteRefreshPage(connectionString, clone, target, context);
    WriteUpdatePage(connectionString, clone, target, context);
}

void WriteAddnewPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Addnew.asp"), context);
    page.line("<%");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("Rs.AddNew ");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteCancelPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Cancel.asp"), context);
    page.line("<%");
    page.line("    Dim Rs");
    page.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("        ");
    page.line(R"(    Set Rs = Session("Rs"))");
    page.line("");
    page.line("    Rs.CancelUpdate ");
    page.line("    ");
    page.line(R"(    Response.Redirect "edit.asp")");
    page.line("    ");
    page.line("    ");
    page.line("%>");
    page.close();
}

void WriteDefaultPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Default.asp"), context);
    page.line("<%");
    page.line("Dim Cn");
    page.line("Dim Rs");
    page.line("Dim Connstr");
    page.line(R"(Connstr = ")" + connectionString + R"(")");
    page.line(R"(Set Cn = server.CreateObject("adodb.connection"))");
    page.line("Cn.Open Connstr");
    page.line("");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line(R"(Rs.Open ")" + clone.source() + R"(", Cn, 1, 3)");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteDeletePage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Delete.asp"), context);
    page.line("<%");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("if  Rs.EOF = False or Rs.BOF = False  then");
    page.line("");
    page.line("    Rs.Delete ");
    page.line("    Rs.MoveNext");
    page.line("    ");
    page.line("    if Rs.EOF = True and Rs.BOF = False then");
    page.line("        Rs.MovePrevious ");
    page.line("    end if");
    page.line("");
    page.line("end if");
    page.line("");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteGotoPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Goto.asp"), context);
    page.line("<%");
    page.line("    Dim Rs");
    page.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(    Set Rs = Session("Rs"))");
    page.line("    ");
    page.line("    Rs.MoveFirst ");
    page.line("    ");
    page.line(R"(    Rs.Move Request("pos") - 1)");
    page.line("    ");
    page.line(R"(    Response.Redirect "edit.asp")");
    page.line("    ");
    page.line("    ");
    page.line("%>");
    page.close();
}

void WriteMoveFirstPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "MoveFirst.asp"), context);
    page.line("<%");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("if rs.recordcount > 0 then");
    page.line("    Rs.MoveFirst");
    page.line("end if");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteMoveLastPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "MoveLast.asp"), context);
    page.line("<%");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("if rs.recordcount > 0 then");
    page.line("    Rs.MoveLast");
    page.line("end if");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteMoveNextPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "MoveNext.asp"), context);
    page.line("<%");
    page.line("");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("if  Rs.AbsolutePosition < Rs.RecordCount  then");
    page.line("    ");
    page.line("    Rs.movenext");
    page.line(R"(    Set Session("Rs") = Rs)");
    page.line("");
    page.line("end if");
    page.line("    ");
    page.line(R"(Response.Redirect "edit.asp")");
    page.line("");
    page.line("%>");
    page.close();
}

void WriteMovePreviousPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "MovePrevious.asp"), context);
    page.line("<%");
    page.line("Dim Rs");
    page.line(R"(Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(Set Rs = Session("Rs"))");
    page.line("");
    page.line("if Rs.AbsolutePosition > 1 then");
    page.line("    Rs.MovePrevious");
    page.line("end if");
    page.line("");
    page.line(R"(Set Session("Rs") = Rs)");
    page.line("");
    page.line(R"(Response.redirect "edit.asp")");
    page.line("%>");
    page.close();
}

void WriteRefreshPage(const QString&, const Recordset&, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Refresh.asp"), context);
    page.line("<%");
    page.line("    Dim Rs");
    page.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("");
    page.line(R"(    Set Rs = Session("Rs"))");
    page.line("    Rs.Requery ");
    page.line("    ");
    page.line(R"(    Response.Redirect "edit.asp")");
    page.line("    ");
    page.line("    ");
    page.line("%>");
    page.close();
}

void WriteUpdatePage(const QString&, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    GeneratedFile page(pathInFolder(folder, "Update.asp"), context);
    page.line("<%");
    page.line("    Dim Rs");
    page.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    page.line("        ");
    page.line(R"(    Set Rs = Session("Rs"))");
    for (int i = 0; i < clone.fieldCount(); ++i)
        page.line(QString(R"(    Rs(%1) = Request("txtfield%1"))").arg(i));
    page.line("    Rs.Update ");
    page.line("    ");
    page.line(R"(    Response.Redirect "edit.asp")");
    page.line("    ");
    page.line("    ");
    page.line("%>");
    page.close();
}

} // namespace fq
