/*
 * Writes the spreadsheet site straight into a folder, page by page, then copies two ASP library
 * files beside the pages. The page functions here hand a fixed file name to writePage, which fills
 * the template of that name. Nothing is collected first: an exception part way stops the rest, and
 * no code here removes pages already written. A separate helper formats a field size for display
 * with the regional decimal separator.
 */
#include "codegen/AspSpreadsheet.h"

#include "codegen/AspLibraries.h"
#include "codegen/Templates.h"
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
    // isFile is false for a missing path and also for a folder of that name, so both end here; a
    // file that exists but cannot be opened gets the system's reason below.
    if (!QFileInfo(source).isFile())
        throw Error("File not found: " + source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error("Cannot read " + source + ": " + in.errorString());
    const QByteArray bytes = in.readAll();
    // readAll returns whatever it got before a failure, so without this check a shortened library
    // could replace a good copy.
    if (in.error() != QFileDevice::NoError)
        throw Error("Cannot read " + source + ": " + in.errorString());

    // Read and written rather than QFile::copy: an installed, read-only
    // library must not leave a read-only copy that the next run cannot replace.
    GeneratedFile out(pathInFolder(folder, fileName), context);
    out.raw(bytes);
    out.close();
}

// Writes folder/fileName from its template. Every page gets the record
// source's values and the stamp line; of the built-in pages only
// database.asp uses more than the stamp.
void writePage(const QString& fileName, const QString& connectionString, const Recordset& clone,
               const QString& folder, const GenerationContext& context)
{
    // Computed anew for each page, which lets a page be written on its own without state from an
    // earlier one.
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    // One name serves both sides: sort.asp is filled from asp-spreadsheet-site/sort.asp.mustache.
    writeTemplate(pathInFolder(folder, fileName), "asp-spreadsheet-site/" + fileName + ".mustache", values,
                  context);
}

} // namespace

void BuildASPSpreadsheet(const QString& connectionString, const Recordset& clone,
                         const QString& target, const GenerationContext& context)
{
    // Runs before the first page is written. writePage does not repeat this call, so code that
    // writes a single page directly has to make it first.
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
    // A missing library is noticed only at this point, when the pages have already been written.
    copyAspLibraryFile("general.asp", target, context);
    copyAspLibraryFile("ado.asp", target, context);
}

void WriteSheetAddnewPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                          const GenerationContext& context)
{
    writePage("addnew.asp", connectionString, clone, folder, context);
}

void WriteSheetDefaultPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                           const GenerationContext& context)
{
    writePage("default.asp", connectionString, clone, folder, context);
}

void WriteSheetDeletePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                          const GenerationContext& context)
{
    writePage("delete.asp", connectionString, clone, folder, context);
}

void WriteSheetFindPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                        const GenerationContext& context)
{
    writePage("find.asp", connectionString, clone, folder, context);
}

void WriteSheetSortPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                        const GenerationContext& context)
{
    writePage("sort.asp", connectionString, clone, folder, context);
}

void WriteSheetDatabasePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                            const GenerationContext& context)
{
    writePage("database.asp", connectionString, clone, folder, context);
}

void WriteSheetRefreshPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                           const GenerationContext& context)
{
    writePage("refresh.asp", connectionString, clone, folder, context);
}

void WriteSheetUpdatePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                          const GenerationContext& context)
{
    writePage("update.asp", connectionString, clone, folder, context);
}

// Turns a size held in tenths into display text: 255 becomes 25.5, or 25,5 where the separator is
// a comma, and 50 becomes 5.
QString sheetSizeFigure(qint64 definedSize, const RegionalSettings& regional)
{
    // Dividing as double keeps the tenth that integer division would drop. The 'f' format avoids
    // an exponent for large sizes, and the shortest precision adds no trailing zeros.
    const QString figure = QString::number(double(definedSize) / 10, 'f', QLocale::FloatingPointShortest);
    // QString::number ignores the locale and writes a point, so that is the one character to swap;
    // a whole figure has none and stays unchanged. The copy is needed because replace edits in
    // place and figure is const.
    return QString(figure).replace('.', regional.decimalSeparator);
}

} // namespace fq
