#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>

namespace fqtest {

const fq::FixedClock& fixedClock()
{
    static const fq::FixedClock clock(FixedNow);
    return clock;
}

fq::GenerationContext fixedContext()
{
    fq::GenerationContext context;
    context.clock = &fixedClock();
    context.regional = fq::RegionalSettings{};
    context.aspLibrariesFolder = QString(FORMQUILL_SOURCE_DIR) + "/resources/ASP Libraries";
    return context;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(bytes);
}

QByteArray crlfLines(const std::vector<QString>& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toLatin1();
        out += "\r\n";
    }
    return out;
}

namespace {

QString visible(const QByteArray& line)
{
    QString out;
    for (const char c : line) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += QLatin1Char(c);
    }
    return out;
}

} // namespace

::testing::AssertionResult sameBytes(const QByteArray& expected, const QByteArray& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<no line>");
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<no line>");
        if (el != al) {
            return ::testing::AssertionFailure()
                << "first difference at line " << (i + 1) << "\n  expected: [" << visible(el).toStdString()
                << "]\n  actual:   [" << visible(al).toStdString() << "]\n(expected "
                << expected.size() << " bytes, got " << actual.size() << ")";
        }
    }
    return ::testing::AssertionFailure() << "files differ";
}

fq::Recordset fieldsRecordset(const std::vector<fq::Field>& fields, const QString& source)
{
    return fq::Recordset(fields, {}, source);
}

} // namespace fqtest
