#include "codegen/Generators.h"

#include "codegen/AspBlankForm.h"
#include "codegen/AspEditSite.h"
#include "codegen/AspSpreadsheetSite.h"
#include "codegen/VbEditForm.h"
#include "codegen/VbLookupForm.h"
#include "codegen/WebReport.h"
#include "codegen/WriteFiles.h"
#include "data/DatabaseFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace fq {

const std::vector<GeneratorKind>& generatorKinds()
{
    // The file commands all log as "MnuExportVisualBasic6Form" and the folder
    // commands as "MnuASPEditForm": the log does not tell them apart.
    static const std::vector<GeneratorKind> kinds = {
        {"vb-edit-form", &ExportVisualBasicEditForm, false, "MnuExportVisualBasic6Form", "Form1.frm"},
        {"vb-lookup-form", &ExportVisualBasicLookupForm, false, "MnuExportVisualBasic6Form", "Form1.frm"},
        {"asp-blank-form", &BuildASPBlankForm, false, "MnuExportVisualBasic6Form", "default.htm"},
        {"web-report", &BuildWebReport, false, "MnuExportVisualBasic6Form", "Report.asp"},
        {"asp-edit-site", &BuildASPEditForm, true, "MnuASPEditForm", {}},
        {"asp-spreadsheet-site", &BuildASPSpreadsheet, true, "MnuASPEditForm", {}},
    };
    return kinds;
}

const GeneratorKind* findGeneratorKind(const QString& name)
{
    for (const GeneratorKind& kind : generatorKinds()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

std::vector<GeneratedFile> renderGenerator(const GeneratorKind& kind, const QString& connectionString,
                                           const Recordset& clone, const GenerationContext& context)
{
    return kind.render(kind, connectionString, clone, context);
}

std::vector<GeneratedFile> placeFiles(const GeneratorKind& kind, const QString& target,
                                      std::vector<GeneratedFile> rendered)
{
    // A file target's folder: the path less its last component ("." for a bare name).
    const QString folder = kind.folderTarget ? target : QFileInfo(target).path();
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        GeneratedFile& file = rendered[i];
        file.path = !kind.folderTarget && i == 0 ? target : pathInFolder(folder, file.path);
    }
    return rendered;
}

std::vector<GeneratedFile> planGenerator(const GeneratorKind& kind, const QString& connectionString,
                                         const Recordset& clone, const QString& target,
                                         const GenerationContext& context)
{
    return placeFiles(kind, target, renderGenerator(kind, connectionString, clone, context));
}

void runGenerator(const GeneratorKind& kind, const QString& connectionString, const Recordset& clone,
                  const QString& target, const GenerationContext& context)
{
    writeFiles(planGenerator(kind, connectionString, clone, target, context),
               kind.folderTarget ? Unfinished::Discard : Unfinished::KeepPartial, filesReadBy(connectionString));
}

QString targetInFolder(const GeneratorKind& kind, const QString& folder)
{
    return kind.folderTarget ? folder : pathInFolder(folder, kind.fileName);
}

namespace {

// A file name holds at most this many bytes (NAME_MAX on Linux).
constexpr qsizetype NameMax = 255;

qsizetype nameBytes(const QString& name) { return QFile::encodeName(name).size(); }

// name + tail, with name cut to fit a file name and a hash of the whole
// table name put after the cut, so names that share their start stay apart
// and a table keeps its folder from run to run.
QString fitted(const QString& name, const QString& tail, const QString& table)
{
    if (nameBytes(name + tail) <= NameMax)
        return name + tail;
    const QString hash =
        "~" + QString::fromLatin1(QCryptographicHash::hash(table.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    QString cut = name;
    while (!cut.isEmpty() && nameBytes(cut + hash + tail) > NameMax) {
        // Whole characters only: a surrogate pair goes as one.
        cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() && cut[cut.size() - 2].isHighSurrogate() ? 2 : 1);
    }
    return cut + hash + tail;
}

} // namespace

QStringList folderNamesForTables(const QStringList& tables)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& table : tables) {
        QString name;
        for (const QChar c : table)
            name += c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c) ? QChar('_') : c;
        while (name.endsWith('.') || name.endsWith(' '))
            name.chop(1);
        if (name.isEmpty())
            name = "_";
        // Reserved device names on Windows, whatever the extension.
        static const QRegularExpression device("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$",
                                               QRegularExpression::CaseInsensitiveOption);
        if (device.match(name).hasMatch())
            name = "_" + name;
        QString unique = fitted(name, {}, table);
        for (int n = 2; taken.contains(unique.toLower()); ++n)
            unique = fitted(name, "-" + QString::number(n), table);
        taken.insert(unique.toLower());
        names << unique;
    }
    return names;
}

} // namespace fq
