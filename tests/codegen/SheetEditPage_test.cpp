/*
 * Checks the spreadsheet site's edit page, byte for byte against stored golden pages where there
 * is one and by searching single lines where there is not. The fixture's write generates the page
 * for a list of fields into a temporary folder and reads it back; lines cuts that result into
 * lines. Both use the fixture's context, so a test that needs other regional settings must change
 * it before calling them. Two free-standing tests cover the size figure and the script half
 * without the rest of the page.
 */
#include "codegen/AspSpreadsheet.h"
#include "common/Error.h"

#include "support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

using fq::Field;
using namespace fqtest;

namespace {

// ID (adInteger, 4), Name (adVarWChar, 50), Notes (adLongVarWChar), Active (adBoolean).
const std::vector<Field> CustomerFields = {
    {"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"Notes", fq::adLongVarWChar, 1073741823},
    {"Active", fq::adBoolean, 2}};

// edit.asp as the spreadsheet site's golden cases hold it.
QByteArray goldenEditPage(const QString& siteCase)
{
    return goldenBytes("asp-spreadsheet-site/" + siteCase, "edit.asp");
}

class SheetEditPageTest : public ::testing::Test {
protected:
    QTemporaryDir site;
    fq::GenerationContext context = fixedContext();

    QByteArray write(const std::vector<Field>& fields)
    {
        fq::WriteSheetEditPage("DSN=shop", fieldsRecordset(fields, "select * from [Customers]"), site.path(),
                               context);
        return readBytes(site.filePath("edit.asp"));
    }
    QStringList lines(const std::vector<Field>& fields)
    {
        // The split is on \r\n, so a lone \n would stay inside an entry, and a page that ends in
        // \r\n gives an empty last entry.
        return QString::fromLatin1(write(fields)).split("\r\n");
    }
};

TEST_F(SheetEditPageTest, WritesTheCustomerTablesPage)
{
    EXPECT_TRUE(sameBytes(goldenEditPage("customers"), write(CustomerFields)));
}

TEST_F(SheetEditPageTest, WritesAPageWithoutFields)
{
    EXPECT_TRUE(sameBytes(goldenEditPage("no-fields"), write({})));
}

TEST_F(SheetEditPageTest, InsertsFieldNamesUnchangedAndUsesTheRegionalDecimalSeparator)
{
    // The size 255 shows the separator, since a tenth of it is 25,5; a size such as 50 would give
    // 5 and hide it. The fixture is built anew for each test, so the comma does not reach the
    // others.
    context.regional.decimalSeparator = ",";
    EXPECT_TRUE(sameBytes(goldenEditPage("blank-in-name-comma-decimal"),
                          write({{"First Name", fq::adVarWChar, 255}})));
}

TEST_F(SheetEditPageTest, OverwritesAnEarlierPage)
{
    // The older page is 15 bytes a thousand times over, 15,000 in all. Where that is longer than
    // the new page, a writer that did not truncate the file would leave the old tail behind it.
    writeBytes(site.filePath("edit.asp"), QByteArray("an older page\r\n").repeated(1000));
    EXPECT_TRUE(sameBytes(goldenEditPage("customers"), write(CustomerFields)));
}

// Every type but yes/no and long wide text gets a text input, long narrow
// text and long binary included.
TEST_F(SheetEditPageTest, OtherTypesGetATextInput)
{
    // The third value is the expected size attribute, a tenth of the defined size: 16 gives 1.6,
    // and 10 gives 1 without a decimal part.
    const std::vector<std::tuple<int, qint64, QString>> cases = {
        {fq::adLongVarChar, 2147483647, "214748364.7"},
        {fq::adLongVarBinary, 16, "1.6"},
        {fq::adWChar, 10, "1"},
        {fq::adDBTimeStamp, 16, "1.6"},
        {fq::adDouble, 8, "0.8"},
    };
    for (const auto& [type, size, figure] : cases) {
        const QStringList page = lines({{"F", type, size}});
        // A field has two inputs on the page: this one shows an existing record's value, the one
        // below is for a new record and has no value. Their fragments differ in letter case and in
        // the &nbsp; spelling, and filter is case-sensitive, so each finds its own line. The
        // single field has index 0, hence txtfield0 and Rs(0).
        const QString record =
            R"(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength=")"
            + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onmouseover=)";
        const QString newRecord = R"(        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength=")"
                                + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onMouseOver=)";
        EXPECT_EQ(page.filter(record).size(), 1) << type;
        EXPECT_EQ(page.filter(newRecord).size(), 1) << type;
        EXPECT_TRUE(page.filter("<textarea").isEmpty()) << type;
        EXPECT_TRUE(page.filter(R"(type="radio")").isEmpty()) << type;
    }
}

TEST(SheetSizeFigure, IsTheDefinedSizeOverTenAsTheShortestDecimal)
{
    // The separator appears only when there is a fraction, so 50 with a comma is still 5. Large
    // sizes keep all their digits: 1073741823 gives 107374182.3, not a rounded or exponent form.
    // Zero and -1 are covered too, as 0 and -0.1.
    const std::vector<std::tuple<qint64, QString, QString>> cases = {
        {50, ".", "5"},     {255, ".", "25.5"},  {4, ".", "0.4"},   {0, ".", "0"},
        {1073741823, ".", "107374182.3"},        {-1, ".", "-0.1"}, {255, ",", "25,5"},
        {4, ",", "0,4"},    {50, ",", "5"},
    };
    for (const auto& [size, separator, figure] : cases) {
        fq::RegionalSettings regional;
        regional.decimalSeparator = separator;
        EXPECT_EQ(fq::sheetSizeFigure(size, regional), figure) << size << " " << separator.toStdString();
    }
}

// The script half alone, for three fields whose second is yes/no: its
// highlight lines paint the first radio button of the pair.
TEST(SheetEditScript, PaintsTheFirstRadioButtonOfAYesNoField)
{
    // The yes/no field stands between two others, so the lines for the field after it are compared
    // as well.
    QTemporaryDir folder;
    const QString path = folder.filePath("script.asp");
    {
        fq::GeneratedFile out(path, fq::GenerationContext{});
        fq::WriteSheetEditScript(out, fieldsRecordset({{"Code", fq::adVarWChar, 10},
                                                       {"Paid", fq::adBoolean, 2},
                                                       {"Total", fq::adCurrency, 8}},
                                                      "select * from [Orders]"));
        // The file is closed, and then goes out of scope, before the folder is compared, so the
        // comparison finds the finished script on disk.
        out.close();
    }
    EXPECT_TRUE(matchesGolden("asp-spreadsheet-site/edit-script-with-yes-no-field", folder.path()));
}

} // namespace
