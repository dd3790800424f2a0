#include "codegen/GeneratedFile.h"

#include "common/CommitTogether.h"
#include "common/Encoding.h"
#include "common/Error.h"
#include "common/PartialFile.h"
#include "common/Version.h"

#include <QFileInfo>

#include <memory>

namespace fq {

void writeFiles(const std::vector<GeneratedFile>& files, Unfinished unfinished, const QStringList& readFiles)
{
    if (files.empty())
        return;
    // What a killed run left in this folder is finished before anything else.
    finishInterruptedWrites(QFileInfo(files.front().path).absolutePath());
    // Each file complete beside its target before any is moved in; a file
    // still here when a failure leaves this function is removed.
    std::vector<std::unique_ptr<PartialFile>> complete;
    for (const GeneratedFile& file : files) {
        std::unique_ptr<PartialFile> aside = std::make_unique<PartialFile>(file.path, readFiles);
        try {
            aside->write(file.bytes);
            aside->finish();
        } catch (const Error& error) {
            complete.clear();
            const QString kept = unfinished == Unfinished::KeepPartial ? aside->keepPartial() : QString();
            if (!kept.isEmpty())
                throw Error(error.description() + partialKeptNote(kept, file.path));
            throw;
        }
        complete.push_back(std::move(aside));
    }
    std::vector<PartialFile*> moving;
    for (const auto& file : complete)
        moving.push_back(file.get());
    commitTogether(moving);
}

QString pathInFolder(const QString& folder, const QString& fileName)
{
    return folder + "/" + fileName;
}

QString htmlStampLine(const GenerationContext& context)
{
    return "<!-- Formquill " + versionTriple() + " "
         + generationTimestamp(context.clock->now(), context.regional) + "-->";
}

QString versionedHtmlStampLine(const GenerationContext& context)
{
    return "<!-- Formquill Version " + versionTriple() + " "
         + generationTimestamp(context.clock->now(), context.regional) + "-->";
}

QString formStampLine(const GenerationContext& context)
{
    return "''Formquill " + generationTimestamp(context.clock->now(), context.regional);
}

void requireWindows1252Inputs(const QString& connectionString, const Recordset& recordset)
{
    requireWindows1252(connectionString, "The connection string");
    requireWindows1252(recordset.source(), "The record source \"" + recordset.source() + "\"");
    for (const Field& field : recordset.fields())
        requireWindows1252(field.name, "The field name \"" + field.name + "\"");
}

} // namespace fq
