/*
 * Checks fq::ExportVisualBasicEditForm byte for byte against a form spelled out in code.
 * oneFieldForm() holds the complete form for one field; templateRows() cuts the fixed rows out of
 * it by number, and expectedForm() joins them with the rows that captionBox(), editBox() and
 * binding() build for each field. The fixture's generate() writes the real form to a temporary
 * folder, where the tests read it back. The remaining tests cover quoted values, the refusals that
 * must leave an older form alone, and the time stamp.
 */
#include "codegen/VisualBasicEditForm.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace fqtest;

namespace {

// The default connection and source are part of the fixed rows that templateRows() returns, so
// expectedForm() matches only forms generated with these two values.
const QString Connection = "Provider=SQLite;Data Source=/data/shop.db";
const QString Source = "select * from [Customers]";

// The form with one field of defined size 4, every line as the template gives it.
std::vector<QString> oneFieldForm(const QString& connection = Connection,
                                  const QString& source = Source,
                                  const QString& fieldName = "Code")
{
    // Spacing counts, since the comparison is by bytes: the blank at the end of the Begin lines,
    // the rows of four blanks, the tabs in Form_Load and the unindented Frame1 rows must all stay
    // as they are. Rows may not be added or removed without changing the numbers in
    // expectedForm(): of the 298 rows, 106 to 118 are the caption box, 119 to 127 the edit box and
    // 197 to 200 the binding.
    return {
        "VERSION 5.00",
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
        "   Begin VB.CommandButton cmdFindNext ",
        R"(      Caption         =   "Find &Next")",
        "      Height          =   375",
        "      Left            =   1440",
        "      TabIndex        =   65",
        "      Top             =   6480",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdFind ",
        R"(      Caption         =   "&Find")",
        "      Height          =   375",
        "      Left            =   120",
        "      TabIndex        =   64",
        "      Top             =   6480",
        "      Width           =   1095",
        "   End",
        "   Begin VB.VScrollBar VScroll1 ",
        "      Height          =   5055",
        "      Left            =   6600",
        "      TabIndex        =   63",
        "      Top             =   240",
        "      Width           =   255",
        "   End",
        "   Begin VB.CommandButton cmdDelete ",
        R"(      Caption         =   "&Delete")",
        "      Height          =   375",
        "      Left            =   4080",
        "      TabIndex        =   74",
        "      Top             =   6000",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdCancelUpdate ",
        R"(      Caption         =   "&Cancel")",
        "      Height          =   375",
        "      Left            =   1440",
        "      TabIndex        =   73",
        "      Top             =   6000",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdUpdate ",
        R"(      Caption         =   "Update")",
        "      Height          =   375",
        "      Left            =   2760",
        "      TabIndex        =   72",
        "      Top             =   6000",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdAdd ",
        R"(      Caption         =   "&Add New")",
        "      Height          =   375",
        "      Left            =   120",
        "      TabIndex        =   71",
        "      Top             =   6000",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdTop ",
        R"(      Caption         =   "&Top")",
        "      Height          =   375",
        "      Left            =   120",
        "      TabIndex        =   70",
        "      Top             =   5520",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdend ",
        R"(      Caption         =   "&End")",
        "      Height          =   375",
        "      Left            =   4080",
        "      TabIndex        =   69",
        "      Top             =   5520",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdPrevious ",
        R"(      Caption         =   "&Previous")",
        "      Height          =   375",
        "      Left            =   1440",
        "      TabIndex        =   68",
        "      Top             =   5520",
        "      Width           =   1095",
        "   End",
        "   Begin VB.CommandButton cmdnext ",
        R"(      Caption         =   "&Next")",
        "      Height          =   375",
        "      Left            =   2760",
        "      TabIndex        =   67",
        "      Top             =   5520",
        "      Width           =   1095",
        "   End",
        "Begin VB.Frame Frame1",
        R"(Caption = "Frame1")",
        "Height = 5175",
        "Left = 120",
        "TabIndex = 0",
        "Top = 120",
        "Width = 6375",
        "      Begin VB.TextBox lblfield ",
        "         BackColor       =   &H8000000F&",
        "         BorderStyle     =   0  'None",
        "         Height          =   285",
        "         Index          =   0",
        "         Left            =   120",
        "         Locked          =   -1  'True",
        "         TabIndex        =   5",
        "         TabStop         =   0   'False",
        R"(         Text            =   ")" + fieldName + R"(:")",
        "         Top             =   240",
        "         Width           =   1935",
        "      End",
        "      Begin VB.TextBox txtfield ",
        "         Height          =   285",
        "         Index           =   0",
        "         Left            =   2280",
        "         MaxLength       =   4",
        "         TabIndex        =   1",
        "         Top             =   240",
        "         Width           =   3375",
        "      End",
        "   End",
        "   Begin VB.Label lblrecordcount ",
        "      Height          =   255",
        "      Left            =   120",
        "      TabIndex        =   66",
        "      Top             =   7560",
        "      Width           =   6495",
        "   End",
        "End",
        R"(Attribute VB_Name = "Form1")",
        "Attribute VB_GlobalNameSpace = False",
        "Attribute VB_Creatable = False",
        "Attribute VB_PredeclaredId = True",
        "Attribute VB_Exposed = False",
        "''Formquill 2026/03/04 05:06:07",
        "''Please add reference Microsoft ActiveX Objects Data Library",
        "Dim Cn As New ADODB.Connection",
        "Dim Rs As New ADODB.Recordset",
        "Dim FindCriteria As String",
        "",
        "Private Sub cmdFind_Click()",
        "    Dim Criteria As String",
        "    Dim Message As String",
        "    ",
        R"(    Message = "Please enter find criteria")",
        R"(    Criteria = InputBox(Message, "Find", FindCriteria))",
        "    ",
        "    If Len(Criteria) = 0 Then",
        "        Exit Sub",
        "    End If",
        "    ",
        "    FindCriteria = Criteria",
        "    ",
        "    Call Find",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdFindNext_Click()",
        "    ",
        "    Call Find",
        "    ",
        "End Sub",
        "",
        "Private Sub Find()",
        "     ",
        "    Dim bmark As Variant",
        "     ",
        "    bmark = Rs.Bookmark",
        "    Rs.Find FindCriteria, , adSearchForward, 0",
        "        ",
        "    If Rs.EOF = True Then",
        "        Rs.Bookmark = bmark",
        R"(        MsgBox "No match", vbInformation)",
        "    End If",
        "",
        "End Sub",
        "Private Sub Form_Load()",
        "",
        "\tDim connstr as string",
        "",
        "\tDim SQL as String",
        "",
        "",
        "\tconnstr =\"" + connection + "\"",
        "\tCn.open connstr",
        "",
        "\tSQL = \"" + source + "\"",
        "\tRs.open SQL,cn,1,3",
        "",
        "\tWith txtfield(0)",
        "\t\tSet .DataSource = Rs",
        "\t\t.DataField = Rs(0).Name",
        "\tend with",
        "",
        "        Call SetScrollBar",
        R"(        FindCriteria = Rs(0).Name & "=''")",
        "End Sub",
        "Private Sub cmdAdd_Click()",
        "    ",
        "    Rs.AddNew",
        "    txtfield(0).SetFocus",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdCancelUpdate_Click()",
        "    ",
        "    Rs.CancelUpdate",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdClose_Click()",
        "    ",
        "    Unload Me",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdDelete_Click()",
        "    ",
        "    If Rs.AbsolutePage > 0 Then",
        "        Rs.Delete",
        "        Call SetScrollBar",
        "    End If",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdend_Click()",
        "    ",
        "    VScroll1.Value = VScroll1.Max",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdnext_Click()",
        "    ",
        "    If Rs.EOF = False Then",
        "        VScroll1.Value = VScroll1.Value + 1",
        "    End If",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdPrevious_Click()",
        "    ",
        "    If Rs.BOF = False Then",
        "        VScroll1.Value = VScroll1.Value - 1",
        "    End If",
        "    ",
        "End Sub",
        "",
        "Private Sub cmdTop_Click()",
        "    ",
        "    VScroll1.Value = VScroll1.Min",
        "    ",
        "End Sub",
        "",
        "",
        "Private Sub cmdUpdate_Click()",
        "    ",
        "    Rs.Update",
        "    Call SetScrollBar",
        "    ",
        "End Sub",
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
        "Private Sub SetScrollBar()",
        "    ",
        "    With VScroll1",
        "        .Max = Rs.RecordCount",
        "        .Value = 0",
        "    End With",
        "",
        "End Sub",
        "",
        "Private Sub VScroll1_Change()",
        "    ",
        "    Rs.Move VScroll1.Value, 1",
        "    Call ShowRecordCount",
        "    ",
        "End Sub",
        "",
        "Private Sub ShowRecordCount()",
        "    ",
        R"(    lblrecordcount.Caption = Rs.AbsolutePosition & " / " & Rs.RecordCount)",
        "",
        "End Sub",
    };
}

// With one field every template row is one line of the file, so the rows
// outside the loops are taken from the one-field form by their numbers.
std::vector<QString> templateRows(int first, int last)
{
    // Built with the default arguments, so the rows carry Connection, Source and the 2026/03/04
    // stamp.
    const std::vector<QString> form = oneFieldForm();
    // Row numbers start at 1 and both ends are included: templateRows(1, 105) copies indexes 0 to
    // 104. The caller must keep 1 <= first and last <= 298, as nothing here checks the range. The
    // braces select the vector's iterator-range constructor, because an iterator does not convert
    // to QString.
    return {form.begin() + (first - 1), form.begin() + last};
}

void append(std::vector<QString>& lines, const std::vector<QString>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// The 13 rows of one caption box. Boxes are 480 apart, starting at 240, so field 0 sits at Top
// 240, field 1 at 720 and field 67 at 32400. The index is the field's position, which ties the box
// to the edit box and the binding with the same number.
std::vector<QString> captionBox(int i, const fq::Field& field)
{
    // The Index row has one blank fewer before its equals sign than the one in editBox(); the two
    // must not be aligned with each other.
    return {
        "      Begin VB.TextBox lblfield ",
        "         BackColor       =   &H8000000F&",
        "         BorderStyle     =   0  'None",
        "         Height          =   285",
        "         Index          =   " + QString::number(i),
        "         Left            =   120",
        "         Locked          =   -1  'True",
        "         TabIndex        =   5",
        "         TabStop         =   0   'False",
        R"(         Text            =   ")" + field.name + R"(:")",
        "         Top             =   " + QString::number(480 * i + 240),
        "         Width           =   1935",
        "      End",
    };
}

// The 9 rows of one edit box, on the same Top as its caption box. MaxLength is the defined size
// without any cap, so the Notes field gives 1073741823.
std::vector<QString> editBox(int i, const fq::Field& field)
{
    return {
        "      Begin VB.TextBox txtfield ",
        "         Height          =   285",
        "         Index           =   " + QString::number(i),
        "         Left            =   2280",
        "         MaxLength       =   " + QString::number(field.definedSize),
        "         TabIndex        =   1",
        "         Top             =   " + QString::number(480 * i + 240),
        "         Width           =   3375",
        "      End",
    };
}

// The 4 rows in Form_Load that tie edit box i to column i of the recordset. They address the
// column by number, so the field's name does not appear in them.
std::vector<QString> binding(int i)
{
    return {
        "\tWith txtfield(" + QString::number(i) + ")",
        "\t\tSet .DataSource = Rs",
        "\t\t.DataField = Rs(" + QString::number(i) + ").Name",
        "\tend with",
    };
}

// Lays out the form in the order the generator writes it: fixed rows, all caption boxes, all edit
// boxes, fixed rows, all bindings, fixed rows. With n fields, n at least 1, that makes 272 + 26n
// rows: 298 for one field and 350 for three. With none it is 274, because each of the two control
// loops then leaves an empty line.
QByteArray expectedForm(const std::vector<fq::Field>& fields)
{
    const int n = static_cast<int>(fields.size());
    // Ends with the frame's Width row, just ahead of the first caption box.
    std::vector<QString> lines = templateRows(1, 105);
    // Stands in for the caption boxes. The second empty line, for the edit boxes, follows below,
    // so an empty recordset gives two in a row.
    if (n == 0)
        lines.push_back("");
    for (int i = 0; i < n; ++i)
        append(lines, captionBox(i, fields[i]));
    if (n == 0)
        lines.push_back("");
    // A loop of its own, as the edit boxes come after the last caption box and are not paired with
    // them.
    for (int i = 0; i < n; ++i)
        append(lines, editBox(i, fields[i]));
    // Skips rows 106 to 127, the two boxes of the single field. Row 128 is the End that closes the
    // frame, and row 196 is the empty line before the bindings.
    append(lines, templateRows(128, 196));
    // Without fields this adds nothing, not even an empty line, unlike the two control loops.
    for (int i = 0; i < n; ++i)
        append(lines, binding(i));
    // Resumes after the single field's binding in rows 197 to 200 and runs to the last End Sub.
    append(lines, templateRows(201, 298));
    return crlfLines(lines);
}

// Gives each field its own name and size, Field0 with 10 up to Field67 with 77, so that swapped or
// repeated blocks cannot match the expected form.
std::vector<fq::Field> numberedFields(int count)
{
    std::vector<fq::Field> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back({"Field" + QString::number(i), fq::adVarWChar, 10 + i});
    return fields;
}

class VisualBasicEditFormTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Needs dir to be constructed already, so the order of these two members matters.
    QString path = dir.filePath("Form1.frm");

    // Calls the export function directly, without going through fq::runGenerator and a generator
    // kind. The path is taken from the member on each call, which lets a test redirect it.
    void generate(const std::vector<fq::Field>& fields, const QString& connection = Connection,
                  const QString& source = Source, const fq::GenerationContext& context = fixedContext())
    {
        fq::ExportVisualBasicEditForm(connection, fieldsRecordset(fields, source), path, context);
    }
};

// The one comparison with the literal form alone. expectedForm() takes its fixed rows from the
// same literal, so when a fixed row changes, this test and the parameterised ones fail together.
TEST_F(VisualBasicEditFormTest, OneFieldGivesOneCaptionBoxEditBoxAndBinding)
{
    generate({{"Code", fq::adWChar, 4}});
    EXPECT_TRUE(sameBytes(crlfLines(oneFieldForm()), readBytes(path)));
}

struct FieldsCase {
    // Becomes the test's name unchanged, so it may hold only letters, digits and underscores and
    // must differ from the other cases.
    const char* name;
    std::vector<fq::Field> fields;
};

// Combines the fixture, for generate() and path, with the parameter, so that TEST_P can use both.
class VisualBasicEditFormFields : public VisualBasicEditFormTest,
                                  public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(VisualBasicEditFormFields, WritesTheTemplateWithOneBlockPerField)
{
    generate(GetParam().fields);
    // The expected form is computed from the very fields passed to generate(), so a new case needs
    // only a name and a field list.
    EXPECT_TRUE(sameBytes(expectedForm(GetParam().fields), readBytes(path)));
}

INSTANTIATE_TEST_SUITE_P(
    RecordSources, VisualBasicEditFormFields,
    ::testing::Values(
        FieldsCase{"NoFields", {}},
        // Caption boxes first, then edit boxes; a long text keeps its huge size.
        FieldsCase{"ThreeFields",
                   {{"ID", fq::adInteger, 4},
                    {"Größe", fq::adVarWChar, 50},
                    {"Notes", fq::adLongVarWChar, 1073741823}}},
        // The widest form there is: the last row at Top 32400.
        FieldsCase{"SixtyEightFields", numberedFields(68)}),
    [](const auto& info) { return std::string(info.param.name); });

// Spells out the lines around the gap by position, independently of expectedForm(), which makes
// the same assumption in its n == 0 branches.
TEST_F(VisualBasicEditFormTest, NoFieldsLeavesOneEmptyLinePerControlLoop)
{
    generate({});
    const QList<QByteArray> lines = readBytes(path).split('\n');
    // A fatal check, because the lookups below would otherwise index past the end of a short file.
    ASSERT_GT(lines.size(), 108);
    EXPECT_EQ("Width = 6375\r", lines[104]);
    EXPECT_EQ("\r", lines[105]);
    EXPECT_EQ("\r", lines[106]);
    EXPECT_EQ("   End\r", lines[107]);
}

// 68 fields pass in the SixtyEightFields case, so together the two tests pin the limit from both
// sides. A 69th row would have its Top at 480 * 68 + 240 = 32880.
TEST_F(VisualBasicEditFormTest, SixtyNinthFieldFailsBeforeTheFileIsOpened)
{
    writeBytes(path, "an older form\r\n");
    try {
        generate(numberedFields(69));
        // Returns from the test rather than throwing, so a run that wrongly succeeds is reported
        // here and never reaches the catch.
        FAIL() << "69 fields were accepted";
    } catch (const fq::Error& error) {
        EXPECT_EQ("An edit form holds at most 68 fields; this record source has 69.",
                  error.description());
    }
    EXPECT_EQ(QByteArray("an older form\r\n"), readBytes(path));
    // A writer that fills a .partial file first could leave the target intact and still leave this
    // one behind, hence the separate check.
    EXPECT_FALSE(QFileInfo::exists(path + ".partial"));
}

TEST_F(VisualBasicEditFormTest, QuotesInValuesAreWrittenVerbatim)
{
    const QString connection = R"(Provider=SQLite;Data Source="/data/my shop.db")";
    const QString source = R"(select * from "Order Lines")";
    generate({{R"(say "hi")", fq::adWChar, 4}}, connection, source);

    const QByteArray actual = readBytes(path);
    // The whole form must match with the values put in as they are, which also rules out a change
    // anywhere else. The three checks below then show the affected lines in full, written out
    // without the help of oneFieldForm().
    EXPECT_TRUE(sameBytes(crlfLines(oneFieldForm(connection, source, R"(say "hi")")), actual));
    EXPECT_TRUE(actual.contains("\r\n\tconnstr =\"Provider=SQLite;Data Source=\"/data/my shop.db\"\"\r\n"));
    EXPECT_TRUE(actual.contains("\r\n\tSQL = \"select * from \"Order Lines\"\"\r\n"));
    // The colon after the name belongs to the caption box's row, not to the field name.
    EXPECT_TRUE(actual.contains("\r\n         Text            =   \"say \"hi\":\"\r\n"));
}

TEST_F(VisualBasicEditFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    // Gives the failed run something to damage: if the target were opened before the text is
    // encoded, these bytes would be gone.
    writeBytes(path, "an older form\r\n");
    try {
        generate({{"ID", fq::adInteger, 4}, {"名前", fq::adVarWChar, 20}});
        FAIL() << "the field name was accepted";
    } catch (const fq::Error& error) {
        // The message has to quote the name itself, so the user can tell which field to rename.
        EXPECT_TRUE(error.description().contains(QString("名前"))) << error.what();
    }
    EXPECT_EQ("an older form\r\n", readBytes(path));
}

TEST_F(VisualBasicEditFormTest, TargetInMissingFolderFailsNamingThePath)
{
    // Only the last folder is missing; its parent is the temporary folder, which exists.
    path = dir.filePath("missing/Form1.frm");
    try {
        generate({{"Code", fq::adWChar, 4}});
        FAIL() << "the form was written";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(path)) << error.what();
    }
    // A failed run must not leave an empty folder behind either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST_F(VisualBasicEditFormTest, TwoRunsDifferOnlyInTheStampLine)
{
    const std::vector<fq::Field> fields = {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}};
    const fq::FixedClock earlier({2026, 3, 4, 5, 6, 7});
    const fq::FixedClock later({2031, 12, 30, 23, 58, 59});
    // A copy the test may change; only its clock is swapped between the runs.
    fq::GenerationContext context = fixedContext();

    // Stores the address of a local, which stays valid because the clocks live until the end of
    // the test.
    context.clock = &earlier;
    generate(fields, Connection, Source, context);
    // Taken before the next generate() overwrites the same file.
    const QList<QByteArray> first = readBytes(path).split('\n');
    context.clock = &later;
    generate(fields, Connection, Source, context);
    const QList<QByteArray> second = readBytes(path).split('\n');

    // With different lengths the loop could read past the shorter list, so this check has to be
    // fatal.
    ASSERT_EQ(first.size(), second.size());
    std::vector<qsizetype> differing;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] != second[i])
            differing.push_back(i);
    }
    // Exactly one index may be collected. The check is fatal because an empty vector would make
    // differing[0] below undefined behaviour.
    ASSERT_EQ(1u, differing.size());
    // This is the same stamp that the fixed rows from oneFieldForm() contain, padded to two digits
    // for month, day and time.
    EXPECT_EQ("''Formquill 2026/03/04 05:06:07\r", first[differing[0]]);
    EXPECT_EQ("''Formquill 2031/12/30 23:58:59\r", second[differing[0]]);
}

} // namespace
