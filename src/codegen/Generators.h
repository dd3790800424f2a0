#pragma once

#include "codegen/GeneratedFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

using GeneratorFunction = void (*)(const QString& connectionString, const Recordset& clone,
                                   const QString& target, const GenerationContext& context);

// The six generators with what their commands share: the command line's name
// for each, whether the target is a folder, and the routine name the error
// log gets when it fails.
struct GeneratorKind {
    QString name;         // vb-edit-form, ...
    GeneratorFunction generate;
    bool folderTarget;
    QString routineName;  // "MnuExportVisualBasic6Form" or "MnuASPEditForm"
    QString fileName;     // a file generator's file in a folder of its own: "Form1.frm", ...
};

const std::vector<GeneratorKind>& generatorKinds();
const GeneratorKind* findGeneratorKind(const QString& name);

// Runs one generator as its command does: every file is written aside and
// moved into place only when the whole run has succeeded, so a failure leaves
// the target as it was. A file generator's unfinished file keeps the lines
// written before the failure in TARGET.partial, which the raised error names.
void runGenerator(const GeneratorKind& kind, const QString& connectionString, const Recordset& clone,
                  const QString& target, const GenerationContext& context = {});

// Runs one generator but writes nothing: the files it would write, in order.
// A failure raises, as runGenerator's would.
std::vector<PlannedFile> planGenerator(const GeneratorKind& kind, const QString& connectionString,
                                       const Recordset& clone, const QString& target,
                                       const GenerationContext& context = {});

// The target of a file generator's run into a folder: the folder and its
// usual file name; a folder generator's target is the folder itself.
QString targetInFolder(const GeneratorKind& kind, const QString& folder);

// A folder name for each table, in order, for a run over every table: the
// name with every character a file name cannot hold on Linux or Windows (and
// control characters) as "_", trailing dots and blanks taken off, "_" for a
// name left empty, "." or "..", and "-2", "-3", ... after a name already
// given, compared without case as Windows would.
QStringList folderNamesForTables(const QStringList& tables);

} // namespace fq
