/*
 * Writes the source of a Visual Basic 6 form as literal lines, with the field names, sizes,
 * connection string and record source filled in from the arguments. Two checks run first, so input
 * they reject raises before the output file object exists. The text follows the order a form file
 * requires: the nested control blocks, the Attribute lines, then the Basic code. In the generated
 * form the scroll bar holds the record position: the move buttons change its value, and its Change
 * event moves the recordset and refreshes the counter.
 */
#include "codegen/VisualBasicEditForm.h"

#include "common/Error.h"

namespace fq {

namespace {

// Top of field row i, in twips.
QString fieldRowTop(int i)
{
    // Rows are 480 twips apart and the first starts at 240: field 0 gives 240, field 1 gives 720
    // and field 67, the last one allowed, gives 32400, still within 32767.
    return QString::number(480 * i + 240);
}

// Top is a 16-bit number in the form file, so the 69th field's row (Top 32880)
// cannot be laid out. The field count is known before anything is written,
// so a form that cannot be laid out never touches the file.
void requireFieldRowsFit(int fieldCount)
{
    // A count of exactly 68 passes, and so does 0, which the control loops below handle on their
    // own. Changing the row spacing or offset in fieldRowTop means working this limit out again.
    if (fieldCount > EditFormMaxFields) {
        throw Error("An edit form holds at most " + QString::number(EditFormMaxFields)
                    + " fields; this record source has " + QString::number(fieldCount) + ".");
    }
}

} // namespace

void ExportVisualBasicEditForm(const QString& connectionString, const Recordset& clone,
                               const QString& path, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireFieldRowsFit(clone.fieldCount());
    GeneratedFile file(path, context);

    file.line("VERSION 5.00");
    file.line("Begin VB.Form Form1 ");
    file.line(R"(   Caption         =   "Form1")");
    file.line("   ClientHeight    =   7920");
    file.line("   ClientLeft      =   60");
    file.line("   ClientTop       =   345");
    file.line("   ClientWidth     =   6930");
    file.line(R"(   LinkTopic       =   "Form1")");
    file.line("   ScaleHeight     =   7920");
    file.line("   ScaleWidth      =   6930");
    file.line("   StartUpPosition =   2  'CenterScreen");
    // Each Begin needs its own End, and a control belongs to the block that is open when it
    // begins. The code below finds its controls by name, as cmdFindNext_Click does this button.
    file.line("   Begin VB.CommandButton cmdFindNext ");
    file.line(R"(      Caption         =   "Find &Next")");
    file.line("      Height          =   375");
    file.line("      Left            =   1440");
    file.line("      TabIndex        =   65");
    file.line("      Top             =   6480");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdFind ");
    file.line(R"(      Caption         =   "&Find")");
    file.line("      Height          =   375");
    file.line("      Left            =   120");
    file.line("      TabIndex        =   64");
    file.line("      Top             =   6480");
    file.line("      Width           =   1095");
    file.line("   End");
    // The bar's Min is not written, so it keeps Visual Basic's default of 0; Max is set at run
    // time by SetScrollBar, once the record count is known.
    file.line("   Begin VB.VScrollBar VScroll1 ");
    file.line("      Height          =   5055");
    file.line("      Left            =   6600");
    file.line("      TabIndex        =   63");
    file.line("      Top             =   240");
    file.line("      Width           =   255");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdDelete ");
    file.line(R"(      Caption         =   "&Delete")");
    file.line("      Height          =   375");
    file.line("      Left            =   4080");
    file.line("      TabIndex        =   74");
    file.line("      Top             =   6000");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdCancelUpdate ");
    file.line(R"(      Caption         =   "&Cancel")");
    file.line("      Height          =   375");
    file.line("      Left            =   1440");
    file.line("      TabIndex        =   73");
    file.line("      Top             =   6000");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdUpdate ");
    file.line(R"(      Caption         =   "Update")");
    file.line("      Height          =   375");
    file.line("      Left            =   2760");
    file.line("      TabIndex        =   72");
    file.line("      Top             =   6000");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdAdd ");
    file.line(R"(      Caption         =   "&Add New")");
    file.line("      Height          =   375");
    file.line("      Left            =   120");
    file.line("      TabIndex        =   71");
    file.line("      Top             =   6000");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdTop ");
    file.line(R"(      Caption         =   "&Top")");
    file.line("      Height          =   375");
    file.line("      Left            =   120");
    file.line("      TabIndex        =   70");
    file.line("      Top             =   5520");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdend ");
    file.line(R"(      Caption         =   "&End")");
    file.line("      Height          =   375");
    file.line("      Left            =   4080");
    file.line("      TabIndex        =   69");
    file.line("      Top             =   5520");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdPrevious ");
    file.line(R"(      Caption         =   "&Previous")");
    file.line("      Height          =   375");
    file.line("      Left            =   1440");
    file.line("      TabIndex        =   68");
    file.line("      Top             =   5520");
    file.line("      Width           =   1095");
    file.line("   End");
    file.line("   Begin VB.CommandButton cmdnext ");
    file.line(R"(      Caption         =   "&Next")");
    file.line("      Height          =   375");
    file.line("      Left            =   2760");
    file.line("      TabIndex        =   67");
    file.line("      Top             =   5520");
    file.line("      Width           =   1095");
    file.line("   End");
    // The frame's block stays open across both field loops, which makes the text boxes its
    // children; their Left and Top are therefore measured from the frame, not from the form.
    file.line("Begin VB.Frame Frame1");
    file.line(R"(Caption = "Frame1")");
    file.line("Height = 5175");
    file.line("Left = 120");
    file.line("TabIndex = 0");
    file.line("Top = 120");
    file.line("Width = 6375");

    const int n = clone.fieldCount();

    // Without fields each of the two control loops leaves one empty line.
    if (n == 0)
        file.line("");
    for (int i = 0; i < n; ++i) {
        // Repeating one control name with a different Index makes a control array, so the code can
        // address the boxes by number. Locked, without a border and out of the tab order, these
        // text boxes act as captions.
        file.line("      Begin VB.TextBox lblfield ");
        file.line("         BackColor       =   &H8000000F&");
        file.line("         BorderStyle     =   0  'None");
        file.line("         Height          =   285");
        file.line("         Index          =   " + QString::number(i));
        file.line("         Left            =   120");
        file.line("         Locked          =   -1  'True");
        file.line("         TabIndex        =   5");
        file.line("         TabStop         =   0   'False");
        file.line(R"(         Text            =   ")" + clone.field(i).name + R"(:")");
        file.line("         Top             =   " + fieldRowTop(i));
        file.line("         Width           =   1935");
        file.line("      End");
    }
    if (n == 0)
        file.line("");
    // A second pass over the same fields: caption i and edit box i both take their Top from
    // fieldRowTop(i), which lines them up, at 1200 for field 2.
    for (int i = 0; i < n; ++i) {
        file.line("      Begin VB.TextBox txtfield ");
        file.line("         Height          =   285");
        file.line("         Index           =   " + QString::number(i));
        file.line("         Left            =   2280");
        // The field's defined size caps what can be typed into its box; Visual Basic reads a
        // MaxLength of 0 as no limit.
        file.line("         MaxLength       =   " + QString::number(clone.field(i).definedSize));
        file.line("         TabIndex        =   1");
        file.line("         Top             =   " + fieldRowTop(i));
        file.line("         Width           =   3375");
        file.line("      End");
    }
    file.line("   End");
    file.line("   Begin VB.Label lblrecordcount ");
    file.line("      Height          =   255");
    file.line("      Left            =   120");
    file.line("      TabIndex        =   66");
    file.line("      Top             =   7560");
    file.line("      Width           =   6495");
    file.line("   End");
    file.line("End");
    file.line(R"(Attribute VB_Name = "Form1")");
    file.line("Attribute VB_GlobalNameSpace = False");
    file.line("Attribute VB_Creatable = False");
    file.line("Attribute VB_PredeclaredId = True");
    file.line("Attribute VB_Exposed = False");
    file.line(formStampLine(context));
    file.line("''Please add reference Microsoft ActiveX Objects Data Library");
    // Declared at module level because the handlers share this one connection and recordset; As
    // New creates each object when it is first used.
    file.line("Dim Cn As New ADODB.Connection");
    file.line("Dim Rs As New ADODB.Recordset");
    file.line("Dim FindCriteria As String");
    file.line("");
    file.line("Private Sub cmdFind_Click()");
    file.line("    Dim Criteria As String");
    file.line("    Dim Message As String");
    file.line("    ");
    file.line(R"(    Message = "Please enter find criteria")");
    // InputBox returns an empty string when the user cancels, so the length test leaves the
    // procedure before FindCriteria is overwritten, and Find Next keeps the earlier criteria.
    file.line(R"(    Criteria = InputBox(Message, "Find", FindCriteria))");
    file.line("    ");
    file.line("    If Len(Criteria) = 0 Then");
    file.line("        Exit Sub");
    file.line("    End If");
    file.line("    ");
    file.line("    FindCriteria = Criteria");
    file.line("    ");
    file.line("    Call Find");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdFindNext_Click()");
    file.line("    ");
    file.line("    Call Find");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub Find()");
    file.line("     ");
    file.line("    Dim bmark As Variant");
    file.line("     ");
    // A forward Find without a match leaves the recordset at EOF, with no current record. The
    // bookmark taken beforehand is what brings the user back to the record they were on.
    file.line("    bmark = Rs.Bookmark");
    file.line("    Rs.Find FindCriteria, , adSearchForward, 0");
    file.line("        ");
    file.line("    If Rs.EOF = True Then");
    file.line("        Rs.Bookmark = bmark");
    file.line(R"(        MsgBox "No match", vbInformation)");
    file.line("    End If");
    file.line("");
    file.line("End Sub");
    file.line("Private Sub Form_Load()");
    file.line("");
    file.line("\tDim connstr as string");
    file.line("");
    file.line("\tDim SQL as String");
    file.line("");
    file.line("");
    file.line("\tconnstr =\"" + connectionString + "\"");
    file.line("\tCn.open connstr");
    file.line("");
    file.line("\tSQL = \"" + clone.source() + "\"");
    // The last two arguments are ADO's cursor type and lock type. The rest of the form depends on
    // them: it uses bookmarks, RecordCount and moves backwards, and it adds, edits and deletes
    // records.
    file.line("\tRs.open SQL,cn,1,3");
    file.line("");
    // Written out once per field rather than as a loop in Basic. The name is looked up at run time
    // through Rs(i), so these lines must follow Rs.open, which fills the field list.
    for (int i = 0; i < n; ++i) {
        file.line("\tWith txtfield(" + QString::number(i) + ")");
        file.line("\t\tSet .DataSource = Rs");
        file.line("\t\t.DataField = Rs(" + QString::number(i) + ").Name");
        file.line("\tend with");
    }
    file.line("");
    file.line("        Call SetScrollBar");
    // Gives the first prompt a pattern to edit: if the first field is City, the box opens with
    // City=''.
    file.line(R"(        FindCriteria = Rs(0).Name & "=''")");
    file.line("End Sub");
    file.line("Private Sub cmdAdd_Click()");
    file.line("    ");
    file.line("    Rs.AddNew");
    file.line("    txtfield(0).SetFocus");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdCancelUpdate_Click()");
    file.line("    ");
    file.line("    Rs.CancelUpdate");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdClose_Click()");
    file.line("    ");
    file.line("    Unload Me");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdDelete_Click()");
    file.line("    ");
    // ADO reports negative values here when there is no current record, so nothing is deleted at
    // BOF, at EOF or in an empty recordset.
    file.line("    If Rs.AbsolutePage > 0 Then");
    file.line("        Rs.Delete");
    file.line("        Call SetScrollBar");
    file.line("    End If");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdend_Click()");
    file.line("    ");
    // The move buttons do not move Rs themselves; they set the scroll bar, whose Change event does
    // the move and updates the counter.
    file.line("    VScroll1.Value = VScroll1.Max");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdnext_Click()");
    file.line("    ");
    // Max equals the record count, so with 3 records the values 0 to 2 are records and 3 is EOF;
    // the test stops the button there, before the value could pass Max.
    file.line("    If Rs.EOF = False Then");
    file.line("        VScroll1.Value = VScroll1.Value + 1");
    file.line("    End If");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdPrevious_Click()");
    file.line("    ");
    file.line("    If Rs.BOF = False Then");
    file.line("        VScroll1.Value = VScroll1.Value - 1");
    file.line("    End If");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub cmdTop_Click()");
    file.line("    ");
    file.line("    VScroll1.Value = VScroll1.Min");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("");
    file.line("Private Sub cmdUpdate_Click()");
    file.line("    ");
    file.line("    Rs.Update");
    file.line("    Call SetScrollBar");
    file.line("    ");
    file.line("End Sub");
    file.line("Private Sub Form_Unload(Cancel As Integer)");
    file.line("    ");
    file.line("    Rs.Close");
    file.line("    Cn.Close");
    file.line("    ");
    file.line("    Set Rs = Nothing");
    file.line("    Set Cn = Nothing");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub SetScrollBar()");
    file.line("    ");
    file.line("    With VScroll1");
    file.line("        .Max = Rs.RecordCount");
    // Assigning a value other than the current one raises VScroll1_Change, so a bar that stood
    // elsewhere takes the recordset back to its first record.
    file.line("        .Value = 0");
    file.line("    End With");
    file.line("");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub VScroll1_Change()");
    file.line("    ");
    // The offset is counted from the first record, not from the current one, so the bar's value
    // alone fixes the position: 0 is the first record and 4 the fifth.
    file.line("    Rs.Move VScroll1.Value, 1");
    file.line("    Call ShowRecordCount");
    file.line("    ");
    file.line("End Sub");
    file.line("");
    file.line("Private Sub ShowRecordCount()");
    file.line("    ");
    file.line(R"(    lblrecordcount.Caption = Rs.AbsolutePosition & " / " & Rs.RecordCount)");
    file.line("");
    file.line("End Sub");
    file.close();
}

} // namespace fq
