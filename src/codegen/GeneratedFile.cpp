#include "codegen/GeneratedFile.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/PartialFile.h"
#include "common/Version.h"

#include <memory>

namespace fq {

void writeFiles(const std::vector<GeneratedFile>& files, Unfinished unfinished)
{
    // Complete files waiting beside their targets; whatever is left here when
    // a failure leaves this function is removed.
    std::vector<std::unique_ptr<PartialFile>> complete;
    const auto discardComplete = [&complete] {
        for (const auto& file : complete)
            file->discard();
    };
    for (const GeneratedFile& file : files) {
        std::unique_ptr<PartialFile> aside;
        try {
            aside = std::make_unique<PartialFile>(file.path);
            aside->write(file.bytes);
            aside->finish();
        } catch (const Error& error) {
            discardComplete();
            if (aside && unfinished == Unfinished::KeepPartial && aside->bytesWritten() > 0
                && !aside->partialPath().isEmpty())
                throw Error(error.description() + partialKeptNote(aside->partialPath(), file.path));
            if (aside)
                aside->discard();
            throw;
        }
        complete.push_back(std::move(aside));
    }
    // Every file is complete and synced beside its target; only renames are
    // left, which do not fail for want of space.
    try {
        while (!complete.empty()) {
            complete.front()->commit();
            complete.erase(complete.begin());
        }
    } catch (...) {
        discardComplete();
        throw;
    }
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
