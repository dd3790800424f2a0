// A user's template, any bytes at all, rendered as the web report's
// override. A clear fq::Error is a fine outcome (a broken template, an
// unknown name, text that is not UTF-8); anything else that escapes is a fault.
#include "codegen/Templates.h"
#include "common/Error.h"
#include "data/Field.h"
#include "data/rows/Recordset.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder(QFileInfo("/dev/shm").isWritable() ? "/dev/shm/formquill-fuzz-XXXXXX"
                                                                   : QDir::tempPath() + "/formquill-fuzz-XXXXXX");
    static const bool made = QDir().mkpath(folder.filePath("web-report"));
    if (!made)
        return 0;
    QFile file(folder.filePath("web-report/Report.asp.mustache"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    static const fq::Recordset clone({{"id", fq::adInteger, 4}, {"name", fq::adVarChar, 20}}, {}, "select * from t");
    fq::TemplateValues values = fq::recordSourceValues("DSN=x", clone);
    values.set("stamp", "<!-- stamp -->");
    values.set("flag", fq::templateFlag(false));
    fq::GenerationContext context;
    context.templateFolder = folder.path();
    try {
        fq::renderTemplate("web-report/Report.asp.mustache", values, context);
    } catch (const fq::Error&) {
        // A template the user must mend: reported, nothing written.
    }
    return 0;
}
