#pragma once

#include "codegen/GeneratedFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

struct GeneratorKind;

// A generator's render: its files, with paths relative to the target, from
// its view model and its templates. Pure: it reads templates (and, for the
// spreadsheet site, "ASP Libraries") and writes nothing. An input or a
// template it cannot use raises.
using RenderFunction = std::vector<GeneratedFile> (*)(const GeneratorKind& kind, const QString& connectionString,
                                                      const Recordset& clone, const GenerationContext& context);

// The six generators with what their commands share: the command line's name
// for each, which is also its template folder, whether the target is a
// folder, and the routine name the error log gets when it fails.
struct GeneratorKind {
    QString name;         // vb-edit-form, ...
    RenderFunction render;
    bool folderTarget;
    QString routineName;  // "MnuExportVisualBasic6Form" or "MnuASPEditForm"
    // A file generator's first file, which its target names; its usual name
    // in a folder of its own: "Form1.frm", ...
    QString fileName;

    // The template a file is rendered from: <name>/<fileName>.mustache.
    QString templatePath(const QString& fileName) const { return name + "/" + fileName + ".mustache"; }
};

// A page of a site: its file name, which with the generator's name gives its
// template (GeneratorKind::templatePath), and the routine name it is known by
// ("WriteAddnewPage").
struct SitePage {
    QString fileName;
    QString routineName;
};

const std::vector<GeneratorKind>& generatorKinds();
const GeneratorKind* findGeneratorKind(const QString& name);

// A generator's files as it renders them, paths relative to the target.
// Writes nothing.
std::vector<GeneratedFile> renderGenerator(const GeneratorKind& kind, const QString& connectionString,
                                           const Recordset& clone, const GenerationContext& context = {});

// The rendered files at their places for target: in a folder target, under
// it; a file generator's first file is the target itself, the others go
// beside it.
std::vector<GeneratedFile> placeFiles(const GeneratorKind& kind, const QString& target,
                                      std::vector<GeneratedFile> rendered);

// What a run would write: the files rendered and placed, in order. Writes
// nothing; a failure raises, as runGenerator's would.
std::vector<GeneratedFile> planGenerator(const GeneratorKind& kind, const QString& connectionString,
                                         const Recordset& clone, const QString& target,
                                         const GenerationContext& context = {});

// Runs one generator as its command does: renders, then writes (writeFiles),
// so a failure leaves every target as it was. A file generator's unfinished
// file keeps the part written before the failure in PATH.partial, which the
// raised error names; a site's run discards it. No file may be a database the
// connection string reads (filesReadBy), nor one of its companions.
void runGenerator(const GeneratorKind& kind, const QString& connectionString, const Recordset& clone,
                  const QString& target, const GenerationContext& context = {});

// The target of a file generator's run into a folder: the folder and its
// usual file name; a folder generator's target is the folder itself.
QString targetInFolder(const GeneratorKind& kind, const QString& folder);

// A folder name for each table, in order, for a run over every table: the
// name with every character a file name cannot hold on Linux or Windows (and
// control characters) as "_", trailing dots and blanks taken off, "_" for a
// name left empty, "." or "..", and "-2", "-3", ... after a name already
// given, compared without case as Windows would. A name longer than a file
// name may be (255 bytes, with its "-2") is cut, and "~" and eight hex
// digits of a hash of the table's name put after the cut.
QStringList folderNamesForTables(const QStringList& tables);

} // namespace fq
