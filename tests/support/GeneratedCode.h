#pragma once

// Every generator run over record sources whose names hold any character,
// on any database: the code written reads its values back.

#include "codegen/Generators.h"
#include "common/Encoding.h"
#include "data/connection/Connection.h"
#include "support/TestSupport.h"
#include "support/VbCode.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace fqtest {

// For every generator and each of sources on connection, run into a fresh
// folder under work: every line of each form file and every line inside
// <% %> of each page reads as code, and the strings that hold the
// connection string, the record source and the field names read back as
// those values exactly, as do the spreadsheet's sort links.
inline void expectGeneratedCodeReadsItsValuesBack(const QString& connection, const QStringList& sources,
                                                  const QString& work)
{
    fq::GenerationContext context = fixedContext();
    int runs = 0;
    for (const fq::GeneratorKind& kind : fq::generatorKinds()) {
        for (const QString& source : sources) {
            const std::string run = kind.name.toStdString() + " on " + source.toStdString();
            auto opened = fq::Connection::open(connection, fq::Access::ReadOnly);
            const fq::Recordset recordset(opened->fieldsOf(source), {}, source);
            opened->close();
            const QString folder = work + "/generated" + QString::number(++runs);
            ASSERT_TRUE(QDir().mkpath(folder));
            fq::runGenerator(kind, connection, recordset, kind.folderTarget ? folder : folder + "/" + kind.fileName,
                             context);

            QStringList strings;
            QStringList sortLinks;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                const QString text = fq::fromWindows1252(readBytes(folder + "/" + name));
                for (const QString& line : vbCodeLines(name, text)) {
                    if (const auto problem = vbLineProblem(line))
                        ADD_FAILURE() << run << ", " << name.toStdString() << ": " << problem->toStdString();
                    strings << vbStringValues(line);
                }
                static const QRegularExpression sortLink(R"re(<a href= "sort\.asp\?sort=([^"]*)")re");
                for (auto it = sortLink.globalMatch(text); it.hasNext();) {
                    const QString query = it.next().captured(1).replace("&quot;", "\"");
                    sortLinks << fq::fromWindows1252(QByteArray::fromPercentEncoding(*fq::toWindows1252(query)));
                }
            }
            EXPECT_TRUE(strings.contains(connection)) << run;
            EXPECT_TRUE(strings.contains(source)) << run;
            ASSERT_GT(recordset.fieldCount(), 0) << run;
            QStringList names;
            for (const fq::Field& field : recordset.fields())
                names << field.name;
            for (const QString& name : names) {
                // The forms and the blank form's save page name each field in a string.
                if (kind.name == "vb-edit-form") {
                    EXPECT_TRUE(strings.contains(name + ":")) << run << ", " << name.toStdString();
                }
                if (kind.name == "vb-lookup-form" || kind.name == "asp-blank-form") {
                    EXPECT_TRUE(strings.contains(name)) << run << ", " << name.toStdString();
                }
            }
            if (kind.name == "asp-spreadsheet-site") {
                EXPECT_EQ(sortLinks, names) << run;
            }
        }
    }
}

} // namespace fqtest
