/*
 * Generates the Visual Basic form into a temporary folder and compares its bytes with text
 * assembled here. The complete one-field form is spelled out once as a list of lines; expected
 * forms for other field counts reuse its fixed rows and put repeated blocks between them. Further
 * tests look at quotes in values, at failures that must leave the disk as it was, and at the time
 * stamp as the sole difference between two runs. The fixture supplies the target path and the call
 * that the tests share.
 */
#include "codegen/VisualBasicLookupForm.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace fqtest;

namespace {

// Default for both the expected text and the generator call, as is the source below. The two sides
// agree only while they share these values, since expectedForm() has no parameter for either.
const QString Connection = "Provider=SQLite;Data Source=/data/shop.db";
const QString Source = "select * from [Customers]";

// The form with one field, every line as the template gives it.
std::vector<QString> oneFieldForm(const QString& connection = Connection,
                                  const QString& source = Source,
                                  const QString& fieldName = "Code")
{
    // The three parameters are spliced between quote marks as they are: the field name into the
    // column header's Text, the connection into connstr and the source into SQL. Line ends are
    // left out because crlfLines() is applied to the list later. Blanks at the end of a line
    // count, as the comparison is byte for byte, so an editor that strips them would break the
    // tests. The stamp is a literal and has to agree with the time that fixedContext() gives.
    return {
        "VERSION 5.00",
        R"(Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX")",
        R"(Object = "{F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0"; "comdlg32.ocx")",
        "Begin VB.Form Form1 ",
        R"(   Caption         =   "Form1")",
        "   ClientHeight    =   7920",
        "   ClientLeft      =   60",
        "   ClientTop       =   345",
        "   ClientWidth     =   6930",
        R"(   LinkTopic       =   "Form1")",
        "   ScaleHeight     =   7920",
        "   ScaleWidth      =   6930",
        "   StartUpPosition =   2  'CenterScreen",
        "   Begin MSComDlg.CommonDialog CommonDialog1 ",
        "      Left            =   120",
        "      Top             =   7320",
        "      _ExtentX        =   847",
        "      _ExtentY        =   847",
        "      _Version        =   393216",
        "   End",
        "   Begin MSComctlLib.ListView ListView1 ",
        "      Height          =   5055",
        "      Left            =   120",
        "      TabIndex        =   0",
        "      Top             =   120",
        "      Width           =   6615",
        "      _ExtentX        =   11668",
        "      _ExtentY        =   8916",
        "      View            =   3",
        "      LabelEdit       =   1",
        "      MultiSelect     =   -1  'True",
        "      LabelWrap       =   0   'False",
        "      HideSelection   =   0   'False",
        "      AllowReorder    =   -1  'True",
        "      GridLines       =   -1  'True",
        "      _Version        =   393217",
        "      ForeColor       =   -2147483640",
        "      BackColor       =   -2147483643",
        "      BorderStyle     =   1",
        "      Appearance      =   1",
        "      NumItems        =   1",
        "      BeginProperty ColumnHeader(1) {BDD1F052-858B-11D1-B16A-00C0F0283628} ",
        R"(         Text            =   ")" + fieldName + R"(")",
        "         Object.Width           =   2540",
        "      EndProperty",
        "   End",
        "   Begin VB.Menu MnuPopUpMenu ",
        R"(      Caption         =   "PopUp Menu")",
        "      Visible         =   0   'False",
        "      Begin VB.Menu MnuFont ",
        R"(         Caption         =   "Font")",
        "      End",
        "      Begin VB.Menu MnuGrid ",
        R"(         Caption         =   "Grid")",
        "      End",
        "   End",
        "End",
        R"(Attribute VB_Name = "Form1")",
        "Attribute VB_GlobalNameSpace = False",
        "Attribute VB_Creatable = False",
        "Attribute VB_PredeclaredId = True",
        "Attribute VB_Exposed = False",
        "''Formquill 2026/03/04 05:06:07",
        "",
        "",
        "'Please add the following component to run this form",
        "'1. Microsoft Common Dialog Control 6.0, comdlg32.OCX",
        "'2. Microsoft Windows Common Control 6.0 (SP6), MSCOMCTL.OCX",
        "",
        "Dim Cn As New ADODB.Connection",
        "Dim Rs As New ADODB.Recordset",
        "",
        "Private Sub Form_Load()",
        "",
        "        Dim connstr As String",
        "",
        "        Dim SQL As String",
        "",
        R"(        connstr = ")" + connection + R"(")",
        "        Cn.Open connstr",
        "",
        R"(        SQL = ")" + source + R"(")",
        "        Rs.Open SQL, Cn, 1, 3",
        "        ",
        "        Call CreateListView(Rs)",
        "        ",
        "End Sub",
        "",
        "Private Sub Form_Unload(Cancel As Integer)",
        "    ",
        "    Rs.Close",
        "    Cn.Close",
        "    ",
        "    Set Rs = Nothing",
        "    Set Cn = Nothing",
        "    ",
        "End Sub",
        "",
        "Private Sub CreateListView(ByVal Rs As ADODB.Recordset)",
        "    ",
        "   Dim NewItem As ListItem",
        "    ",
        "    On Error GoTo ErrorHandler",
        "    ",
        "    MousePointer = vbHourglass",
        "    ",
        "    With ListView1",
        "    ",
        "        .ListItems.Clear",
        "        Do Until Rs.EOF",
        "",
        "            Set NewItem = .ListItems.Add(Rs.AbsolutePosition, , Rs(0))",
        "            Rs.MoveNext",
        "        Loop",
        "        ",
        "    End With",
        "    ",
        "    MousePointer = vbDefault",
        "    ",
        "    Exit Sub",
        "    ",
        "ErrorHandler:",
        "    MousePointer = vbDefault",
        "    MsgBox Err.Description, vbCritical",
        "    ",
        "End Sub",
        "",
        "Private Sub ListView1_ColumnClick(ByVal ColumnHeader As MSComctlLib.ColumnHeader)",
        "    ",
        "    With ListView1",
        "        ",
        "        If .SortKey = ColumnHeader.Index - 1 Then",
        "        ",
        "            If .SortOrder = lvwAscending Then",
        "                    .SortOrder = lvwDescending",
        "            Else",
        "                    .SortOrder = lvwAscending",
        "            End If",
        "                        ",
        "        Else",
        "            ",
        "            .SortKey = ColumnHeader.Index - 1",
        "            .SortOrder = lvwAscending",
        "        ",
        "        End If",
        "        ",
        "        .Sorted = True",
        "        ",
        "    End With",
        "    ",
        "End Sub",
        "",
        "Private Sub Form_Resize()",
        "    ",
        "    On Error Resume Next",
        "    ",
        "    With ListView1",
        "    ",
        "        .Width = Me.Width - 500",
        "        .Height = Me.Height - 500",
        "                ",
        "    End With",
        "    ",
        "End Sub",
        "",
        "Private Sub ListView1_MouseDown(Button As Integer, Shift As Integer, x As Single, y As Single)",
        "    ",
        "    Select Case Button",
        "    ",
        "    Case 2",
        "        PopUpMenu MnuPopUpMenu",
        "    ",
        "    End Select",
        "    ",
        "End Sub",
        "",
        "Private Sub MnuFont_Click()",
        "    ",
        "    Call OpenFontDialog(CommonDialog1)",
        "    ",
        "    With ListView1",
        "        .Font.Name = CommonDialog1.FontName",
        "        .Font.Size = CommonDialog1.FontSize",
        "        .Font.Underline = CommonDialog1.FontUnderline",
        "        .Font.Italic = CommonDialog1.FontItalic",
        "        .ForeColor = CommonDialog1.Color",
        "    End With",
        "    ",
        "End Sub",
        "",
        "Private Sub MnuGrid_Click()",
        "    ",
        "    ListView1.GridLines = Not ListView1.GridLines",
        "    MnuGrid.Checked = ListView1.GridLines",
        "    ",
        "End Sub",
        "",
        "Private Function OpenFontDialog(ByRef CDL As CommonDialog) As CommonDialog",
        "",
        "'You may remove this function by adding the Bas_CommDialog",
        "",
        "On Error Resume Next",
        "With CDL",
        "    .Flags = 0   'Required before setting FontName",
        R"(    .FontName = "MS Sans Serif")",
        "     .Flags = cdlCFBoth + cdlCFEffects",
        "    .CancelError = True",
        "    .ShowFont",
        "    If Not Err.Number = 0 Then",
        "        Exit Function",
        "    End If",
        "    Set OpenFontDialog = CDL",
        "    ",
        "End With",
        "",
        "End Function",
    };
}

// With one field every template row is one line of the file, but for the
// sub-item rows 113 to 115, which it lacks; so the rows outside the loops are
// taken from the one-field form by their numbers.
std::vector<QString> templateRows(int first, int last)
{
    // Built with the default arguments, so the rows carry the default connection and source
    // whatever the caller is testing.
    const std::vector<QString> form = oneFieldForm();
    // Row numbers count from 1 and include the three absent rows, so a later row sits three places
    // earlier in the list. Row 116, the Rs.MoveNext line, is the 113th line: index 116 - 1 - 3 =
    // 112. A range must lie wholly before row 113 or wholly after row 115, because one shift is
    // applied to both of its ends.
    const int missing = first > 115 ? 3 : 0;
    // The end iterator is exclusive, so last needs no - 1: rows 1 to 40 are indexes 0 to 39.
    return {form.begin() + (first - 1 - missing), form.begin() + (last - missing)};
}

void append(std::vector<QString>& lines, const std::vector<QString>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// Gives the four lines that take the place of rows 42 to 45 of the one-field form. The index
// counts from 0 but the header number from 1, so field 0 becomes ColumnHeader(1). Of the field
// just the name is used; its type and size leave no trace in the form.
std::vector<QString> columnHeader(int i, const fq::Field& field)
{
    return {
        "      BeginProperty ColumnHeader(" + QString::number(i + 1)
            + ") {BDD1F052-858B-11D1-B16A-00C0F0283628} ",
        R"(         Text            =   ")" + field.name + R"(")",
        "         Object.Width           =   2540",
        "      EndProperty",
    };
}

// Gives rows 113 to 115 for one field. The same index serves for Rs and for SubItems, with no
// shift, because field 0 is already the text of the list item itself. Callers therefore start at
// 1.
std::vector<QString> subItem(int i)
{
    const QString index = QString::number(i);
    return {
        "            If IsNull(Rs(" + index + ")) = False Then",
        "                NewItem.SubItems(" + index + ") = cstr(Rs(" + index + "))",
        "            End If",
    };
}

// Rebuilds the form in file order: fixed rows 1 to 40, the column count, a header block per field,
// fixed rows 46 to 112, a sub-item block per field after the first, then fixed rows 116 to 219.
// With three fields that is NumItems 3, headers 1 to 3 and sub-items 1 and 2.
QByteArray expectedForm(const std::vector<fq::Field>& fields)
{
    // A signed count keeps the loops below in int, the type the two block helpers take.
    const int n = static_cast<int>(fields.size());
    std::vector<QString> lines = templateRows(1, 40);
    // Stands in for row 41, whose count is fixed at 1 in the one-field form.
    lines.push_back("      NumItems        =   " + QString::number(n));
    for (int i = 0; i < n; ++i)
        append(lines, columnHeader(i, fields[i]));
    // Runs from the End that closes ListView1 to the Set NewItem line, so the sub-item blocks land
    // straight after the item they belong to and before Rs.MoveNext.
    append(lines, templateRows(46, 112));
    // Starts at 1 because Rs(0) is written by the fixed row before it. With no fields or one field
    // the loop adds nothing, yet the Rs(0) row stays in the form even with no fields.
    for (int i = 1; i < n; ++i)
        append(lines, subItem(i));
    append(lines, templateRows(116, 219));
    return crlfLines(lines);
}

// Names run from Field0 to Field(count - 1), so each is distinct and a header that is dropped or
// out of order shows up in the comparison.
std::vector<fq::Field> numberedFields(int count)
{
    std::vector<fq::Field> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back({"Field" + QString::number(i), fq::adVarWChar, 255});
    return fields;
}

// GoogleTest builds a new fixture object for each test, so tests get separate folders and a
// changed path does not carry over.
class VisualBasicLookupFormTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initialiser calls it. The folder and its contents are
    // removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString path = dir.filePath("Form1.frm");

    // Reads path at the time of the call, so a test can point it elsewhere first. The source
    // reaches the generator through the recordset, while the connection is passed on its own.
    void generate(const std::vector<fq::Field>& fields, const QString& connection = Connection,
                  const QString& source = Source, const fq::GenerationContext& context = fixedContext())
    {
        fq::ExportVisualBasicLookupForm(connection, fieldsRecordset(fields, source), path, context);
    }
};

// Compares against the literal form directly, without expectedForm(), so the list that the other
// expectations are cut from is itself checked against real output.
TEST_F(VisualBasicLookupFormTest, OneFieldGivesOneColumnHeaderAndNoSubItem)
{
    generate({{"Code", fq::adWChar, 4}});
    EXPECT_TRUE(sameBytes(crlfLines(oneFieldForm()), readBytes(path)));
}

struct FieldsCase {
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores and wants no duplicates.
    const char* name;
    std::vector<fq::Field> fields;
};

class VisualBasicLookupFormFields : public VisualBasicLookupFormTest,
                                    public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(VisualBasicLookupFormFields, WritesAColumnPerFieldAndASubItemPerFurtherField)
{
    generate(GetParam().fields);
    EXPECT_TRUE(sameBytes(expectedForm(GetParam().fields), readBytes(path)));
}

// The three cases cover an empty loop, a name with letters that are outside ASCII but inside
// Windows-1252, and header and index numbers of one, two and three digits.
INSTANTIATE_TEST_SUITE_P(
    RecordSources, VisualBasicLookupFormFields,
    ::testing::Values(
        FieldsCase{"NoFields", {}},
        FieldsCase{"ThreeFields",
                   {{"ID", fq::adInteger, 4},
                    {"Größe", fq::adVarWChar, 50},
                    {"Notes", fq::adLongVarWChar, 1073741823}}},
        // No limit on the field count, unlike the edit form.
        FieldsCase{"TwoHundredFields", numberedFields(200)}),
    [](const auto& info) { return std::string(info.param.name); });

// Spells the repeated block out by hand, so a mistake shared by subItem() and the generator would
// still be noticed here.
TEST_F(VisualBasicLookupFormTest, ThreeFieldsGiveSubItemsForFieldsOneAndTwo)
{
    generate({{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"City", fq::adVarWChar, 30}});
    const QByteArray actual = readBytes(path);
    EXPECT_TRUE(actual.contains("\r\n      NumItems        =   3\r\n"));
    // One unbroken run of bytes, which pins the order as well: add the item, fill sub-items 1 and
    // 2, then move to the next record.
    EXPECT_TRUE(actual.contains("\r\n            Set NewItem = .ListItems.Add(Rs.AbsolutePosition, , Rs(0))\r\n"
                                "            If IsNull(Rs(1)) = False Then\r\n"
                                "                NewItem.SubItems(1) = cstr(Rs(1))\r\n"
                                "            End If\r\n"
                                "            If IsNull(Rs(2)) = False Then\r\n"
                                "                NewItem.SubItems(2) = cstr(Rs(2))\r\n"
                                "            End If\r\n"
                                "            Rs.MoveNext\r\n"));
    // The first field is passed to ListItems.Add as the item's text, so index 0 has no place among
    // the sub-items.
    EXPECT_FALSE(actual.contains("SubItems(0)"));
}

// Quote marks in the connection, the source and the field name must come out exactly as given,
// neither doubled nor removed.
TEST_F(VisualBasicLookupFormTest, QuotesInValuesAreWrittenVerbatim)
{
    const QString connection = R"(Provider=SQLite;Data Source="/data/my shop.db")";
    const QString source = R"(select * from "Order Lines")";
    generate({{R"(say "hi")", fq::adWChar, 4}}, connection, source);

    const QByteArray actual = readBytes(path);
    EXPECT_TRUE(sameBytes(crlfLines(oneFieldForm(connection, source, R"(say "hi")")), actual));
    // The connection itself ends in a quote mark, so the line ends in two: the value's own and the
    // one from the template.
    EXPECT_TRUE(actual.contains("\r\n        connstr = \"Provider=SQLite;Data Source=\"/data/my shop.db\"\"\r\n"));
    EXPECT_TRUE(actual.contains("\r\n        SQL = \"select * from \"Order Lines\"\"\r\n"));
    EXPECT_TRUE(actual.contains("\r\n         Text            =   \"say \"hi\"\"\r\n"));
}

TEST_F(VisualBasicLookupFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    // The earlier content lets the last check tell an untouched file from one that was emptied or
    // half written before the error.
    writeBytes(path, "an older form\r\n");
    try {
        // The first name can be encoded and the second cannot, so a check of the first field alone
        // would not be enough to pass.
        generate({{"ID", fq::adInteger, 4}, {"名前", fq::adVarWChar, 20}});
        // FAIL() records the failure and returns from the test, so the checks after the try block
        // run just when the expected error was caught.
        FAIL() << "the field name was accepted";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(QString("名前"))) << error.what();
    }
    EXPECT_EQ("an older form\r\n", readBytes(path));
}

TEST_F(VisualBasicLookupFormTest, TargetInMissingFolderFailsNamingThePath)
{
    // Set before generate(), which passes on whatever path holds. The folder is deliberately not
    // created.
    path = dir.filePath("missing/Form1.frm");
    try {
        generate({{"Code", fq::adWChar, 4}});
        FAIL() << "the form was written";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(path)) << error.what();
    }
    // The failed run must not have created the folder on its own.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST_F(VisualBasicLookupFormTest, TwoRunsDifferOnlyInTheStampLine)
{
    const std::vector<fq::Field> fields = {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}};
    // The two times differ in all six parts, so a stamp that left one of them out would not match
    // the lines expected below.
    const fq::FixedClock earlier({2026, 3, 4, 5, 6, 7});
    const fq::FixedClock later({2031, 12, 30, 23, 58, 59});
    fq::GenerationContext context = fixedContext();

    // The context holds a pointer to the clock, so both clocks have to outlive the calls that use
    // it.
    context.clock = &earlier;
    generate(fields, Connection, Source, context);
    // Splitting at the line feed leaves the carriage return at the end of each piece, which is why
    // the expected stamps end in \r.
    const QList<QByteArray> first = readBytes(path).split('\n');
    context.clock = &later;
    generate(fields, Connection, Source, context);
    const QList<QByteArray> second = readBytes(path).split('\n');

    // Has to stop the test on failure, because the loop indexes the second list by the size of the
    // first.
    ASSERT_EQ(first.size(), second.size());
    std::vector<qsizetype> differing;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] != second[i])
            differing.push_back(i);
    }
    // Also has to stop the test, since differing[0] is read next and would not exist if the two
    // runs were equal.
    ASSERT_EQ(1u, differing.size());
    EXPECT_EQ("''Formquill 2026/03/04 05:06:07\r", first[differing[0]]);
    EXPECT_EQ("''Formquill 2031/12/30 23:58:59\r", second[differing[0]]);
}

} // namespace
