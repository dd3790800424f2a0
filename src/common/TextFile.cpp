#include "common/TextFile.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/PartialFile.h"

namespace fq {

bool WriteTextFile(const QString& path, const QString& text, const QStringList& readFiles)
{
    try {
        PartialFile file(path, readFiles);
        file.write(toLocal(text));
        file.commit();
        return true;
    } catch (const Error&) {
        // Reported as false, as callers expect; the file written aside is gone.
        return false;
    }
}

} // namespace fq
