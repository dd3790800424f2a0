#include "codegen/WriteFiles.h"

#include "common/CommitTogether.h"
#include "common/Error.h"
#include "common/PartialFile.h"

#include <QFileInfo>

#include <memory>

namespace fq {

void writeFiles(const std::vector<GeneratedFile>& files, Unfinished unfinished, const QStringList& readFiles)
{
    if (files.empty())
        return;
    // What a killed run left where these files go is finished before anything else.
    QStringList folders;
    for (const GeneratedFile& file : files)
        folders << QFileInfo(file.path).path();
    finishInterruptedWrites(commonFolder(folders));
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

} // namespace fq
