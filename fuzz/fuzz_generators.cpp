// The six generators on random field names, types and sizes, connection
// strings and record sources. A clear fq::Error is a fine outcome (a name
// Windows-1252 cannot hold); anything else that escapes is a fault.
#include "codegen/Generators.h"
#include "common/Error.h"
#include "data/Field.h"
#include "data/rows/Recordset.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const int Types[] = {fq::adSmallInt, fq::adInteger, fq::adSingle, fq::adDouble, fq::adCurrency,
                     fq::adBoolean, fq::adUnsignedTinyInt, fq::adBigInt, fq::adGUID, fq::adBinary,
                     fq::adChar, fq::adWChar, fq::adNumeric, fq::adDBDate, fq::adDBTime,
                     fq::adDBTimeStamp, fq::adVarChar, fq::adLongVarChar, fq::adVarWChar,
                     fq::adLongVarWChar, fq::adVarBinary, fq::adLongVarBinary, 0, 7, 8, 64, 999};
const qint64 Sizes[] = {0, 1, 2, 4, 8, 10, 16, 19, 50, 255, 256, 8190, 1073741823, 2147483647, -1};

} // namespace

// Lines: the connection string, the record source, then one field a line:
// a byte for the type, a byte for the size, the rest the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // In memory where there is one: a run writes some twenty files.
    static QTemporaryDir folder(QFileInfo("/dev/shm").isWritable() ? "/dev/shm/formquill-fuzz-XXXXXX"
                                                                   : QDir::tempPath() + "/formquill-fuzz-XXXXXX");
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\n');
    if (lines.size() < 3 || lines.size() > 66)
        return 0;
    std::vector<fq::Field> fields;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.size() < 2)
            continue;
        fields.push_back({QString::fromUtf8(line.mid(2)),
                          Types[static_cast<unsigned char>(line[0]) % std::size(Types)],
                          Sizes[static_cast<unsigned char>(line[1]) % std::size(Sizes)]});
    }
    const fq::Recordset clone(std::move(fields), {}, QString::fromUtf8(lines[1]));
    fq::GenerationContext context;
    context.aspLibrariesFolder = QStringLiteral(FORMQUILL_SOURCE_DIR "/resources/ASP Libraries");
    for (const fq::GeneratorKind& kind : fq::generatorKinds()) {
        const QString target = kind.folderTarget ? folder.path() : folder.path() + "/" + kind.name + ".txt";
        try {
            fq::runGenerator(kind, QString::fromUtf8(lines[0]), clone, target, context);
        } catch (const fq::Error&) {
            // The generators' one way to fail: reported to the user.
        }
    }
    return 0;
}
