#include "codegen/AspSpreadsheet.h"

#include "codegen/AspLibraries.h"
#include "common/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace fq {

namespace {

// Copies one library file into the site as it is, replacing any file of that
// name there (even one the user changed).
void copyAspLibraryFile(const QString& fileName, const QString& folder,
                        const GenerationContext& context)
{
    const QString source = aspLibrariesFolder(context) + "/" + fileName;
    if (!QFileInfo(source).isFile())
        throw Error("File not found: " + source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error("Cannot read " + source + ": " + in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw Error("Cannot read " + source + ": " + in.errorString());

    // Read and written rather than QFile::copy: an installed, read-only
    // library must not leave a read-only copy that the next run cannot replace.
    GeneratedFile out(pathInFolder(folder, fileName), context);
    out.raw(bytes);
    out.close();
}

} // namespace

void BuildASPSpreadsheet(const QString& connectionString, const Recordset& clone,
                         const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    WriteSheetAddnewPage(connectionString, clone, target, context);
    WriteSheetDefaultPage(connectionString, clone, target, context);
    WriteSheetDeletePage(connectionString, clone, target, context);
    WriteSheetEditPage(connectionString, clone, target, context);
    WriteSheetFindPage(connectionString, clone, target, context);
    WriteSheetSortPage(connectionString, clone, target, context);
    WriteSheetDatabasePage(connectionString, clone, target, context);
    WriteSheetRefreshPage(connectionString, clone, target, context);
    WriteSheetUpdatePage(connectionString, clone, target, context);
    copyAspLibraryFile("general.asp", target, context);
    copyAspLibraryFile("ado.asp", target, context);
}

void WriteSheetAddnewPage(const QString&, const Recordset&, const QString& folder,
                          const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "addnew.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("    Dim idx");
    out.line("    Dim ErrDesc");
    out.line("    Dim Page ");
    out.line("    ");
    out.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line("    ");
    out.line("   On Error Resume Next");
    out.line("         ");
    out.line("   Rs.AddNew ");
    out.line("     ");
    out.line("   For idx = 0 to Rs.Fields.count -1 ");
    out.line(R"(        Rs(idx) = Request("txtfield" & idx))");
    out.line("   next ");
    out.line("   ");
    out.line("   Rs.Update");
    out.line("   ");
    out.line("    if err.number <> 0 then");
    out.line("        ");
    out.line("        ErrDesc  = err.Description ");
    out.line("        ");
    out.line("        Rs.CancelUpdate ");
    out.line("        ");
    out.line("        Response.Write ErrDesc");
    out.line("        ");
    out.line("        Response.End ");
    out.line("                        ");
    out.line("    end if");
    out.line("    ");
    out.line(R"(    Set Session("Rs") = Rs)");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp?mode=1")");
    out.line("    ");
    out.line("%>");
    out.close();
}

void WriteSheetDefaultPage(const QString&, const Recordset&, const QString& folder,
                           const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "default.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("");
    out.line("    Call GetCN");
    out.line("    Call OpenRs");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp")");
    out.line("");
    out.line("%>");
    out.line("");
    out.close();
}

void WriteSheetDeletePage(const QString&, const Recordset&, const QString& folder,
                          const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "delete.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("    Dim idx");
    out.line("    Dim Page");
    out.line("    ");
    out.line(R"(   Set Rs = server.CreateObject("adodb.recordset"))");
    out.line(R"(   Set Rs = Session("Rs"))");
    out.line("   ");
    out.line("   Page = Rs.AbsolutePage ");
    out.line("   ");
    out.line("   Rs.MoveFirst ");
    out.line(R"(   Rs.Move Request("Record") - 1)");
    out.line("   ");
    out.line("   On Error Resume Next  ");
    out.line("   ");
    out.line("   Rs.Delete");
    out.line("   Rs.Update ");
    out.line("   ");
    out.line("   If err.number <> 0 then");
    out.line("        ");
    out.line("        Rs.CancelUpdate ");
    out.line("        ");
    out.line("        Response.Write Err.Description");
    out.line("        Response.End ");
    out.line("   ");
    out.line("   end if");
    out.line("   ");
    out.line("   Rs.MoveNext");
    out.line("   ");
    out.line("   if Rs.EOF then");
    out.line("        Rs.MovePrevious ");
    out.line("   end if");
    out.line("    ");
    out.line(R"(   Set Session("Rs") = Rs)");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp")");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.close();
}

void WriteSheetFindPage(const QString&, const Recordset&, const QString& folder,
                        const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "find.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File ="ado.asp" -->)");
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("    ");
    out.line("    Dim Fieldidx");
    out.line("    Dim Delimiter");
    out.line("    Dim Criteria");
    out.line("    Dim bmark");
    out.line("");
    out.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    out.line("");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line("    ");
    out.line("    Rs.Requery ");
    out.line("");
    out.line(R"(    Fieldidx= Cint(Request("Fieldidx")))");
    out.line("    ");
    out.line("    On Error Resume Next");
    out.line("    ");
    out.line(R"(    if len(Request("FindString")) > 0 then)");
    out.line("    ");
    out.line("        ");
    out.line(R"(            Delimiter = "'")");
    out.line("            ");
    out.line(R"(            Criteria = Rs.Fields(fieldidx).Name & " like ")");
    out.line("    ");
    out.line(R"(            Criteria = Criteria  & Delimiter & Trim(Request("FindString"))  & Delimiter )");
    out.line("            ");
    out.line("             if not Rs.filter = 0 then");
    out.line(R"(                 criteria = rs.filter & " and " & criteria)");
    out.line("             end if");
    out.line("        Rs.Filter = Criteria");
    out.line("    ");
    out.line("    end if");
    out.line("    ");
    out.line("    if err.number <> 0 then");
    out.line("        ");
    out.line(R"(        Rs.Filter = "")");
    out.line("        Rs.MoveFirst ");
    out.line(R"(        Response.Write Err.Description & "<br>")");
    out.line("        Response.Write Server.HTMLEncode(Criteria)");
    out.line("        Response.End ");
    out.line("            ");
    out.line("    end if");
    out.line("    ");
    out.line("    Rs.MoveFirst ");
    out.line("    ");
    out.line(R"(    Set Session("Rs") = Rs)");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp?fieldidx=" & fieldidx & "&findstring=" & Server.URLEncode(Request("findstring")))");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.close();
}

void WriteSheetSortPage(const QString&, const Recordset&, const QString& folder,
                        const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "sort.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%    ");
    out.line("    On Error Resume Next");
    out.line("    ");
    out.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    out.line("");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line("    ");
    out.line("   Rs.Requery ");
    out.line("    ");
    out.line("    ");
    out.line(R"(    if len(Request("Sort")) > 0 then)");
    out.line("        ");
    out.line("    ");
    out.line(R"(        if Rs.Sort=Request("Sort") & " ASC"  then)");
    out.line("            ");
    out.line(R"(            Rs.Sort = Request("Sort") & " DESC")");
    out.line("            ");
    out.line("        else");
    out.line("            ");
    out.line(R"(            Rs.Sort = Request("Sort")  & " ASC")");
    out.line("            ");
    out.line("        end if");
    out.line("        ");
    out.line("    end if");
    out.line("    ");
    out.line("    Rs.AbsolutePage = 1");
    out.line("    Rs.MoveFirst");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp")");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.close();
}

void WriteSheetDatabasePage(const QString& connectionString, const Recordset& clone,
                            const QString& folder, const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "database.asp"), context);
    out.line(htmlStampLine(context));
    out.line("<%");
    out.line("");
    out.line("Dim Rs");
    out.line("Dim SQL");
    out.line("Dim CN");
    out.line("");
    out.line("'Keep alive");
    out.line(R"(If IsObject(Session("Rs")) = False then)");
    out.line("    ");
    out.line("        Call GetCN");
    out.line("        Call OpenRs");
    out.line("        ");
    out.line("end if");
    out.line("");
    out.line("");
    out.line("Sub OpenRs()");
    out.line("    ");
    out.line(R"(    SQL = ")" + clone.source() + R"(")");
    out.line("    ");
    out.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    out.line("    Set Rs.ActiveConnection = Cn");
    out.line("    Rs.CursorLocation = 3");
    out.line("    Rs.CursorType = 1");
    out.line("    Rs.LockType = 3");
    out.line("    Rs.Open SQL");
    out.line("");
    out.line(R"(    Set Session("Rs") = Rs)");
    out.line("    ");
    out.line("End Sub");
    out.line("");
    out.line("Sub GetCN()");
    out.line("    ");
    out.line(R"(        if IsObject(Session("CN")) = False  then)");
    out.line("");
    out.line(R"(Connstr = ")" + connectionString + R"(")");
    out.line("");
    out.line(R"(            Set Cn = server.CreateObject("adodb.connection"))");
    out.line("            Cn.Open Connstr");
    out.line("    ");
    out.line(R"(            Set Session("CN") = CN)");
    out.line("");
    out.line("        else");
    out.line("");
    out.line(R"(            Set CN = Session("CN"))");
    out.line("    ");
    out.line("        end if");
    out.line("    ");
    out.line("end sub");
    out.line("");
    out.line("%>");
    out.close();
}

void WriteSheetRefreshPage(const QString&, const Recordset&, const QString& folder,
                           const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "refresh.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line(R"(    Rs.Filter = "")");
    out.line("    Rs.Requery ");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp")");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.close();
}

void WriteSheetUpdatePage(const QString&, const Recordset&, const QString& folder,
                          const GenerationContext& context)
{
    GeneratedFile out(pathInFolder(folder, "update.asp"), context);
    out.line(htmlStampLine(context));
    out.line(R"(<!-- #include File="database.asp" -->)");
    out.line("<%");
    out.line("    Dim idx");
    out.line("    Dim AbsolutePage");
    out.line("    Dim bmark");
    out.line("    ");
    out.line(R"(    Set Rs = server.CreateObject("adodb.recordset"))");
    out.line(R"(    Set Rs = Session("Rs"))");
    out.line("   ");
    out.line("   AbsolutePage = Rs.AbsolutePage");
    out.line("   AbsolutePosition = Rs.AbsolutePosition ");
    out.line("      ");
    out.line("   Rs.MoveFirst ");
    out.line(R"(   Rs.Move Request("Record") - 1)");
    out.line("   ");
    out.line("   For idx = 0 to Rs.Fields.count -1 ");
    out.line(R"(        Rs(idx) = Request("txtfield" & idx))");
    out.line("   next ");
    out.line("      ");
    out.line("   On Error Resume Next");
    out.line("   ");
    out.line("   Rs.Update");
    out.line("   ");
    out.line("   if Err.number <> 0 then");
    out.line("    ");
    out.line("        Rs.CancelUpdate ");
    out.line("        Response.Write Err.Description ");
    out.line("        Response.End ");
    out.line("    ");
    out.line("   end if");
    out.line("   ");
    out.line(R"(    Set Session("Rs") = Rs)");
    out.line("    ");
    out.line(R"(    Response.Redirect "edit.asp")");
    out.line("    ");
    out.line("    ");
    out.line("%>");
    out.close();
}

QString sheetSizeFigure(qint64 definedSize, const RegionalSettings& regional)
{
    const QString figure = QString::number(double(definedSize) / 10, 'f', QLocale::FloatingPointShortest);
    return QString(figure).replace('.', regional.decimalSeparator);
}

} // namespace fq
