#include "codegen/AspLibraries.h"

#include "common/ProgramFolder.h"

#include <QFileInfo>

namespace fq {

QString aspLibrariesFolder(const GenerationContext& context)
{
    if (!context.aspLibrariesFolder.isEmpty())
        return context.aspLibrariesFolder;
    const QString besideProgram = GetAppFilePath("ASP Libraries");
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    // The installed data folder; when it is missing too, the copy reports
    // the file it could not find.
    return QStringLiteral(FORMQUILL_DATA_DIR "/ASP Libraries");
}

} // namespace fq
