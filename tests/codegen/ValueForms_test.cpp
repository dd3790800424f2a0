/*
 * Checks how a value is rewritten for the places it can land in generated code: a VBScript string,
 * an HTML attribute and a URL query, alone or one inside another. The first two tests feed fixed
 * values through the form functions and the valueForms() table and compare the exact text. The
 * last calls requireValuesHaveForms, which accepts a generator's values or throws an fq::Error,
 * and looks at what the message says and leaves out.
 */
#include "codegen/Generators.h"
#include "codegen/ValueForms.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

struct FormCase {
    const char* what;
    QString value;
    // Leaves out the quotes that open and close the literal, as they belong to the surrounding
    // code. A line break closes the literal, joins a constant such as vbCrLf and opens a new
    // literal.
    QString inVb;
    // Just the double quote changes in this form; an ampersand stays bare.
    QString inAttribute;
    // The percent sign is itself escaped, so a value holding %26 turns into %2526 and decodes back
    // to %26 rather than to an ampersand.
    QString inUrl;
};

TEST(ValueForms, EachFormChangesOnlyItsOwnCharacters)
{
    const FormCase cases[] = {
        {"plain", "select * from [Orders]", "select * from [Orders]", "select * from [Orders]",
         "select * from [Orders]"},
        {"empty", "", "", "", ""},
        {"quotes", R"(say "hi")", R"(say ""hi"")", "say &quot;hi&quot;", "say %22hi%22"},
        {"a quote alone", R"(")", R"("")", "&quot;", "%22"},
        {"URL characters", "a%b&c+d#e", "a%b&c+d#e", "a%b&c+d#e", "a%25b%26c%2Bd%23e"},
        {"an escape already there", "%26", "%26", "%26", "%2526"},
        {"blanks, apostrophes, brackets and HTML", "O'Brien [x] <b> = ?", "O'Brien [x] <b> = ?", "O'Brien [x] <b> = ?",
         "O'Brien [x] <b> = ?"},
        {"Windows-1252 letters", "Größe Café", "Größe Café", "Größe Café", "Größe Café"},
        {"CR LF", "select *\r\nfrom t", R"(select *" & vbCrLf & "from t)", "select *\r\nfrom t", "select *\r\nfrom t"},
        {"lone CR", "a\rb", R"(a" & vbCr & "b)", "a\rb", "a\rb"},
        {"lone LF", "a\nb", R"(a" & vbLf & "b)", "a\nb", "a\nb"},
        {"LF CR is two breaks", "a\n\rb", R"(a" & vbLf & "" & vbCr & "b)", "a\n\rb", "a\n\rb"},
        {"a break at each end", "\r\nx\n", R"(" & vbCrLf & "x" & vbLf & ")", "\r\nx\n", "\r\nx\n"},
        {"a quote beside a break", "\"\r\n\"", R"(""" & vbCrLf & """)", "&quot;\r\n&quot;", "%22\r\n%22"},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(fq::inVbString(c.value), c.inVb) << c.what;
        EXPECT_EQ(fq::inHtmlAttribute(c.value), c.inAttribute) << c.what;
        EXPECT_EQ(fq::inUrlQuery(c.value), c.inUrl) << c.what;
    }
}

// Places nest from the innermost out: a URL's query inside an attribute
// inside a VBScript string.
TEST(ValueForms, NestedFormsApplyTheInnermostFirst)
{
    // One ampersand and a pair of quotes are enough to tell the forms apart: the URL form changes
    // both, the attribute form just the quotes, and the VB form doubles the quotes.
    const QString value = R"(R&D "x")";
    const struct {
        const char* suffix;
        QString expected;
    } cases[] = {
        {"InVb", R"(R&D ""x"")"},
        {"InAttribute", "R&D &quot;x&quot;"},
        {"InAttributeInVb", "R&D &quot;x&quot;"},
        {"InUrlInVb", "R%26D %22x%22"},
        {"InUrlInAttribute", "R%26D %22x%22"},
        {"InUrlInAttributeInVb", "R%26D %22x%22"},
    };
    // The loop reads both lists with one index, so a differing size has to stop the test here. The
    // table's order is checked as well as its contents.
    ASSERT_EQ(fq::valueForms().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(fq::valueForms()[i].suffix, cases[i].suffix);
        EXPECT_EQ(fq::valueForms()[i].write(value), cases[i].expected) << cases[i].suffix;
    }
    // An attribute's quote inside a VB string stays an entity; the VB string
    // doubles only the quotes that are left.
    EXPECT_EQ(fq::inVbString(fq::inHtmlAttribute("a\"b")), "a&quot;b");
}

struct RefusalCase {
    const char* what;
    const char* generator;
    // When this is refused, the message says only that it holds a mark, as it may carry a
    // password; the source and the field name are quoted in full.
    QString connection;
    QString source;
    QString fieldName;
    const char* said; // nullptr: accepted
};

// A line break can be joined in the source and the connection string, but in a field name it is
// refused for forms and pages alike. Script marks matter just to the page generators.
TEST(ValueForms, ValuesWithoutAFormAreRefusedNamingGeneratorAndValue)
{
    const RefusalCase cases[] = {
        {"plain values", "asp-edit-site", "DSN=x", "select * from t", "ID", nullptr},
        {"quotes and URL characters have forms", "asp-spreadsheet-site", R"(DSN="a%b")", R"(select "x&y")", "a+b#c",
         nullptr},
        {"a line break in the source is joined", "vb-edit-form", "DSN=x", "select *\r\nfrom t", "ID", nullptr},
        {"a line break in the connection string is joined", "web-report", "DSN=x;\nUID=y", "t", "ID", nullptr},
        {"LF in a field name, form", "vb-edit-form", "DSN=x", "t", "two\nlines",
         R"(vb-edit-form cannot write the field name "two\nlines": it holds a line break)"},
        {"CR in a field name, form", "vb-lookup-form", "DSN=x", "t", "two\rlines",
         R"(vb-lookup-form cannot write the field name "two\rlines": it holds a line break)"},
        {"LF in a field name, pages", "asp-blank-form", "DSN=x", "t", "a\nb",
         R"(asp-blank-form cannot write the field name "a\nb")"},
        {"%> in a field name", "asp-edit-site", "DSN=x", "t", "a%>b",
         R"(asp-edit-site cannot write the field name "a%>b": it holds "%>", which would end a script block)"},
        {"<% in a field name", "web-report", "DSN=x", "t", "a<%b",
         R"(web-report cannot write the field name "a<%b": it holds "<%", which would open a script block)"},
        {"%> in the record source", "asp-spreadsheet-site", "DSN=x", "select 1 as [%>]", "x",
         R"(asp-spreadsheet-site cannot write the record source "select 1 as [%>]": it holds "%>")"},
        {"<% in the connection string", "asp-blank-form", "DSN=x;PWD=<%s3cret", "t", "x",
         R"(asp-blank-form cannot write the connection string: it holds "<%")"},
        {"script marks are no concern of a form", "vb-edit-form", "DSN=<%", "select '%>'", "a%>b", nullptr},
        {"a lone % or > is no mark", "asp-edit-site", "DSN=%", "select 1 > 0", "100% > 50%", nullptr},
    };
    for (const RefusalCase& c : cases) {
        const fq::GeneratorKind& kind = fqtest::generatorKind(c.generator);
        // The kind of code follows from the generator's name: the vb- prefix means a form, and the
        // other names in the table write pages.
        const fq::GeneratedCode code =
            QString(c.generator).startsWith("vb-") ? fq::GeneratedCode::VisualBasicForm : fq::GeneratedCode::AspPages;
        const fq::Recordset recordset = fqtest::fieldsRecordset({{c.fieldName, fq::adVarWChar, 50}}, c.source);
        if (!c.said) {
            EXPECT_NO_THROW(fq::requireValuesHaveForms(kind, code, c.connection, recordset)) << c.what;
            continue;
        }
        try {
            fq::requireValuesHaveForms(kind, code, c.connection, recordset);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const fq::Error& error) {
            // In the raw strings above, \n is a backslash and a letter, so this also checks that a
            // break in a name is spelled out rather than printed.
            EXPECT_THAT(error.description().toStdString(), HasSubstr(c.said)) << c.what;
            EXPECT_THAT(error.description().toStdString(), HasSubstr("Nothing was written.")) << c.what;
            // One line, as the error log keeps it; and never the password.
            EXPECT_FALSE(error.description().contains('\n') || error.description().contains('\r')) << c.what;
            EXPECT_FALSE(error.description().contains("s3cret")) << c.what;
        }
    }
}

} // namespace
