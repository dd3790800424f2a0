/*
 * Emits the tail of an ASP edit page: a browser script that highlights the focused row and moves
 * focus by keyboard, then the closing HTML tags and a last server block. Three stages are mixed in
 * the text. C++ fixes the field count when the page is generated, the server fills in the <%= %>
 * values per request, and the browser runs the result. The browser functions share currentrow and
 * currentform for the highlight, and isloading to limit page changes.
 */
#include "codegen/AspSpreadsheet.h"

namespace fq {

// Appends to out and closes body and html, so it has to be called after the rest of the page is
// written. The emitted text relies on Rs, AbsolutePage, StartPosition, EndPosition,
// DefaultPosition and mode being set by server code earlier in that page.
void WriteSheetEditScript(GeneratedFile& out, const Recordset& clone)
{
    // Fixed at generation: with 3 fields the script names txtfield0 to txtfield2, whatever Rs
    // holds when the page is served.
    const int n = clone.fieldCount();

    // Raw literals are used where the emitted text has double quotes. Such a literal ends at the
    // first parenthesis directly followed by a quote, so the text inside must not contain that
    // pair.
    out.line(R"(<script language="javascript">)");
    out.line("");
    out.line("    var recordcount;");
    out.line("    var absolutepage;");
    out.line("    var pagecount;");
    out.line("    var pagesize; ");
    out.line("    var startposition;");
    out.line("    var endposition;");
    out.line("    var fieldcount;");
    out.line("");
    out.line("    var isloading;");
    out.line("    var isscrolling;");
    out.line("    ");
    out.line("    var currentform;");
    out.line("    var currentrow;");
    out.line("    ");
    // These are written into the script as bare numbers, so an empty server value would leave a
    // JavaScript syntax error and stop the whole script block from running.
    out.line("    recordcount = <%=Rs.Recordcount%>;");
    out.line("    absolutepage = <%=AbsolutePage%>;");
    out.line("    pagecount = <%=Rs.pagecount%>;");
    out.line("    pagesize = <%=Rs.pagesize%>;");
    out.line("    startposition = <%=StartPosition%>;");
    out.line("    endposition = <%=EndPosition%>;");
    out.line("    fieldcount = <%=Rs.Fields.count%>;");
    out.line("    ");
    // -1 means that no page change has been requested yet; the key handler sets it to 0.
    out.line("    isloading = -1;");
    out.line("    isscrolling = -1;");
    out.line("");
    out.line("    function deleterecord(myform)");
    out.line("    {");
    // Redirects this one form before sending it, so the record's own fields go to delete.asp
    // instead of the form's usual target.
    out.line("        myform.action='delete.asp';");
    out.line("        myform.submit();");
    out.line("    }");
    out.line("    ");
    out.line("    function record_onfocus(row,thisform) {");
    out.line("                        ");
    // The old row has to be repainted before currentrow and currentform are overwritten below, or
    // its highlight would stay.
    out.line("             record_onfocusout(currentrow,currentform);");
    out.line("            row.style.backgroundColor = '#CCCCCC';");
    // For a yes/no field at index 2 this emits thisform.txtfield2(0).style; without the (0) the
    // shared name gives the collection of both buttons, which has no style.
    for (int i = 0; i < n; ++i) {
        // A yes/no field is a pair of radio buttons: the first one is painted.
        out.line("                        thisform.txtfield" + QString::number(i)
                 + (clone.field(i).type == adBoolean ? "(0).style.backgroundColor = '#CCCCCC';"
                                                     : ".style.backgroundColor = '#CCCCCC';"));
        out.line("                        ");
    }
    out.line("            currentform = thisform;");
    out.line("            currentrow = row;");
    out.line("            ");
    out.line("    }");
    out.line("        ");
    out.line("    function record_onfocusout(row,thisform){");
    out.line("            row.style.backgroundColor = '#FFFFFF'");
    // Must cover the same fields, with the same yes/no test, as the loop in record_onfocus, or a
    // field would keep its grey background.
    for (int i = 0; i < n; ++i) {
        // A yes/no field is a pair of radio buttons: the first one is painted.
        out.line("                        thisform.txtfield" + QString::number(i)
                 + (clone.field(i).type == adBoolean ? "(0).style.backgroundColor = '#FFFFFF';"
                                                     : ".style.backgroundColor = '#FFFFFF';"));
        out.line("                        ");
    }
    out.line("    }");
    out.line("    ");
    // VBScript ignores case, so defaultposition and DefaultPosition are one variable. At 0 or
    // below the block is left out and no row is selected at load.
    out.line("        <% if defaultposition > 0 then%>");
    out.line("            ");
    // Both variables are set before the call because record_onfocus starts by repainting the
    // current row, which would otherwise be undefined.
    out.line(R"(             currentform= document.forms("form<%=DefaultPosition%>");)");
    out.line("             currentrow= row<%=DefaultPosition%>;");
    out.line(R"(             record_onfocus(row<%=DefaultPosition%>,document.forms("form<%=DefaultPosition%>"));)");
    out.line(R"(             document.forms("form<%=DefaultPosition%>").txtfield0.focus();)");
    out.line("            ");
    out.line("        <%end if%>");
    out.line("                    ");
    // Decides the final focus at load: mode 1 takes it to the new record form, mode 2 leaves it on
    // the row selected above, and other modes move it to the search box.
    out.line("  <%select case mode%>");
    out.line("  <%case 1%>");
    out.line("        formnewrecord.txtfield0.focus();");
    out.line("  <%case 2%>");
    out.line("  <%case else%>");
    out.line("          document.frmfind.findstring.focus();");
    out.line("  <%end select%>");
    out.line("        ");
    out.line("    function record_onkeydown(recordid,txtfieldid) {");
    out.line("                            ");
    out.line("            isscrolling = 0;");
    out.line("            ");
    // Without records there are no rows to move between, so the handler leaves before looking up a
    // form.
    out.line("            if (recordcount == 0)");
    out.line("            {");
    out.line("                return 0;");
    out.line("            }");
    out.line("            ");
    out.line("            Key = window.event.keyCode;");
    out.line("");
    // Page Up. From page 4 it requests page 3; on page 1 it does nothing.
    out.line("            if (Key== 33)");
    out.line("            {");
    out.line("                if ((absolutepage > 1) && (pagecount > 1))");
    out.line("                {");
    // A held key repeats its event; the flag lets only the first one request a page.
    out.line("                    if (isloading==-1)");
    out.line("                    {");
    out.line("                        document.location.href('edit.asp?page=' + (absolutepage -1));");
    out.line("                        ");
    out.line("                    }");
    out.line("                    isloading = 0;");
    out.line("                } ");
    out.line("            }");
    out.line("            ");
    // Page Down, the mirror case, stopped at the last page by pagecount.
    out.line("            else if (Key == 34)");
    out.line("            {");
    out.line("                if (absolutepage < pagecount)");
    out.line("                {");
    out.line("                    if (isloading==-1)");
    out.line("                    {");
    out.line("                        document.location.href('edit.asp?page=' + (absolutepage +1));");
    out.line("                    }");
    out.line("                    isloading = 0;");
    out.line("                } ");
    out.line("            }");
    // End and Home keep the column: with endposition 20 and txtfieldid 2, End focuses txtfield2 in
    // form20.
    out.line("            else if (Key==35)");
    out.line(R"(                    document.forms("form" + endposition).item("txtfield" + txtfieldid).focus();)");
    out.line("");
    out.line("            else if (Key==36)");
    out.line(R"(                    document.forms("form" + startposition).item("txtfield" + txtfieldid).focus();)");
    out.line("");
    // Up arrow: the same field one row higher, or the previous page when already at the top.
    out.line("            else if (Key==38)");
    out.line("            {");
    out.line("                if (recordid > startposition)");
    out.line("                {");
    out.line(R"(                    document.forms("form" + (recordid - 1)).item("txtfield" + txtfieldid).focus();)");
    out.line("                }");
    out.line("            ");
    out.line("                else if (recordid = startposition)");
    out.line("                {");
    out.line("                    if (absolutepage  > 1)");
    out.line("                    {");
    out.line("                        if (isloading==-1)");
    out.line("                        {");
    out.line("                            document.location.href('edit.asp?mode=2&page=' + (absolutepage - 1));");
    out.line("                        }");
    out.line("                        isloading = 0;");
    out.line("                    } ");
    out.line("                }");
    out.line("            }");
    out.line("            ");
    out.line("            else if (Key==40)");
    out.line("            {");
    out.line("                if (recordid < endposition && recordid < recordcount)");
    out.line("                {");
    // The inner parentheses force the addition first: from record 12 this gives form13, while
    // without them the text would join to form121. For the same reason recordid has to arrive as a
    // number, not a string.
    out.line(R"(                    document.forms("form" + (recordid + 1)).item("txtfield" + txtfieldid).focus();)");
    out.line("                } ");
    out.line("                else if (recordid = endposition)");
    out.line("                {");
    out.line("                    if (absolutepage < pagecount)");
    out.line("                    {");
    out.line("                        if (isloading==-1)");
    out.line("                        {");
    out.line("                            document.location.href('edit.asp?page=' + (absolutepage +1));");
    out.line("                            ");
    out.line("                        }");
    out.line("                        isloading = 0;");
    out.line("                    } ");
    out.line("                }");
    out.line("            }");
    out.line("                        ");
    out.line("            else if (Key==115)");
    out.line("                document.location.href('refresh.asp');");
    out.line("                ");
    // F8 empties the search box and puts the cursor there, ready for a new search.
    out.line("            else if (Key==119)");
    out.line("            {");
    out.line(R"(                document.frmfind.findstring.value= "";)");
    out.line("                document.frmfind.findstring.focus();");
    out.line("            };");
    out.line("        };");
    out.line("        ");
    out.line("        function record_onkeyup(recordid,txtfieldid) {");
    out.line("        ");
    out.line("            isscrolling = -1;");
    out.line("        };");
    out.line("        ");
    out.line("</script>");
    out.line("</body>");
    out.line("</html>");
    out.line("<%");
    out.line("");
    // Keeps the recordset object for later requests of the same session. Set is required to store
    // the object reference itself.
    out.line(R"(            Set Session("Rs") = Rs)");
    out.line("");
    out.line("%>");
    out.line("");
}

} // namespace fq
