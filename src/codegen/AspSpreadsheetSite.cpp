#include "codegen/AspSpreadsheetSite.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"
#include "common/Error.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace fq {

namespace {

const QString EditPage = QStringLiteral("edit.asp");

// The library files every site receives, after its pages.
const QStringList LibraryFiles = {"general.asp", "ado.asp"};

// What every page but edit.asp gets: the record source's values and the
// stamp line; of the built-in pages only database.asp uses more than the
// stamp.
TemplateValues pageValues(const QString& connectionString, const Recordset& clone, const GenerationContext& context)
{
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    return values;
}

// What edit.asp shows: the record source's values, "columns" (one per field
// and the action column), and for each field besides its index and name its
// "maxLength", its "size" as the regional figure, and which control it gets:
// a yes/no field a pair of radio buttons, long wide text a text area, any
// other type a text input. "page" is off when the script is rendered alone.
TemplateValues editPageValues(const QString& connectionString, const Recordset& clone,
                              const GenerationContext& context, bool page)
{
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(versionedHtmlStampLine(context)));
    values.set("page", templateFlag(page));
    values.set("columns", templateNumber(clone.fieldCount() + 1));
    TemplateList fields;
    for (int i = 0; i < clone.fieldCount(); ++i) {
        const Field& field = clone.field(i);
        TemplateValues value = fieldValues(clone, i);
        value.set("maxLength", templateNumber(field.definedSize));
        value.set("size", templateText(sheetSizeFigure(field.definedSize, context.regional)));
        value.set("radioButtons", templateFlag(field.type == adBoolean));
        value.set("textArea", templateFlag(field.type == adLongVarWChar));
        value.set("textInput", templateFlag(field.type != adBoolean && field.type != adLongVarWChar));
        fields.push_back(value);
    }
    values.set("fields", fields);
    return values;
}

// One library file as it is. It replaces any file of that name in the site
// (even one the user changed); read and written rather than copied, so an
// installed, read-only library does not leave a read-only copy that the next
// run cannot replace.
GeneratedFile libraryFile(const QString& fileName, const GenerationContext& context)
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
    return {fileName, bytes};
}

} // namespace

const std::vector<SitePage>& aspSpreadsheetSitePages()
{
    static const std::vector<SitePage> pages = {
        {"addnew.asp", "WriteSheetAddnewPage"},
        {"default.asp", "WriteSheetDefaultPage"},
        {"delete.asp", "WriteSheetDeletePage"},
        {EditPage, "WriteSheetEditPage"},
        {"find.asp", "WriteSheetFindPage"},
        {"sort.asp", "WriteSheetSortPage"},
        {"database.asp", "WriteSheetDatabasePage"},
        {"refresh.asp", "WriteSheetRefreshPage"},
        {"update.asp", "WriteSheetUpdatePage"},
    };
    return pages;
}

std::vector<GeneratedFile> BuildASPSpreadsheet(const GeneratorKind& kind, const QString& connectionString,
                                               const Recordset& clone, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::AspPages, connectionString, clone);
    std::vector<GeneratedFile> files;
    for (const SitePage& page : aspSpreadsheetSitePages()) {
        const TemplateValues values = page.fileName == EditPage
                                          ? editPageValues(connectionString, clone, context, true)
                                          : pageValues(connectionString, clone, context);
        files.push_back(renderFile(page.fileName, kind.templatePath(page.fileName), values, context));
    }
    for (const QString& fileName : LibraryFiles)
        files.push_back(libraryFile(fileName, context));
    return files;
}

QByteArray renderSheetEditScript(const GeneratorKind& kind, const Recordset& clone)
{
    const GenerationContext builtIn;
    return renderFile(EditPage, kind.templatePath(EditPage), editPageValues({}, clone, builtIn, false), builtIn)
        .bytes;
}

QString sheetSizeFigure(qint64 definedSize, const RegionalSettings& regional)
{
    const QString figure = QString::number(double(definedSize) / 10, 'f', QLocale::FloatingPointShortest);
    return QString(figure).replace('.', regional.decimalSeparator);
}

QString aspLibrariesFolder(const GenerationContext& context)
{
    if (!context.aspLibrariesFolder.isEmpty())
        return context.aspLibrariesFolder;
    const QString besideProgram = GetAppFilePath("ASP Libraries");
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    // The installed data folder; when it is missing too, the render reports
    // the file it could not find.
    return installedDataFolder() + "/ASP Libraries";
}

} // namespace fq
