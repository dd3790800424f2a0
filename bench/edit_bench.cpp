// Saves edits of a large SQLite table: opens `select * from big` as the
// table picker does (read only), waits for every row, sorts it by amount
// (unless nosort), changes the note of ROWS rows spread over the table,
// saves them in one transaction on the edit connection, and puts the rows
// read again in place, the sort kept. Reports each step's time.
//   build/bench/edit_bench PATH [ROWS [nosort]]
// PATH holds table big (bench/make-big-db.sh); its notes are changed.
// Run it pinned: taskset -c 14 build/bench/edit_bench ...
#include "BenchSupport.h"
#include "common/Error.h"
#include "data/connection/DataControl.h"
#include "data/edit/RowEdits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fqbench::printMachine;
using fqbench::secondsSince;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [ROWS [nosort]]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long long edited = argc > 2 ? std::atoll(argv[2]) : 1000;
    const bool sorted = !(argc > 3 && std::strcmp(argv[3], "nosort") == 0);
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "%s does not exist: make it with bench/make-big-db.sh\n", argv[1]);
        return 2;
    }
    printMachine();
    try {
        const QString connectionString = "Provider=SQLite;Data Source=" + path;
        fq::DataControl control;
        control.connectionString = connectionString;
        control.recordSource = "select * from big";
        control.access = fq::Access::ReadOnly;
        auto start = std::chrono::steady_clock::now();
        control.refresh();
        fq::Recordset& rows = control.recordset();
        rows.waitForFetch();
        const qint64 count = rows.recordCount();
        std::printf("rows:               %lld, fetched in %.2f s\n", static_cast<long long>(count),
                    secondsSince(start));
        if (sorted) {
            start = std::chrono::steady_clock::now();
            rows.sort("amount ASC");
            std::printf("sort by amount:     %.2f s\n", secondsSince(start));
        }

        start = std::chrono::steady_clock::now();
        auto connection = fq::DataControl::openEditConnection(connectionString);
        const fq::Editability editability = fq::findEditability(*connection, control.recordSource, rows.fields());
        if (!editability.editable()) {
            std::fprintf(stderr, "not editable: %s\n", editability.reason.toUtf8().constData());
            return 1;
        }
        std::printf("editable:           %.4f s\n", secondsSince(start));

        const int note = rows.fieldIndex("note");
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        fq::RowEdits edits(*editability.target);
        start = std::chrono::steady_clock::now();
        const qint64 step = std::max<qint64>(count / std::max<long long>(edited, 1), 1);
        for (qint64 i = 0; i < edited && i * step < count; ++i)
            edits.setValue(rows, rows.storedRowAt(i * step), note,
                           fq::Value("edited " + stamp + " " + QString::number(i)));
        std::printf("edits made:         %lld rows, %.4f s\n", static_cast<long long>(edits.counts().changed),
                    secondsSince(start));

        start = std::chrono::steady_clock::now();
        const fq::SavedRows saved = fq::saveRowEdits(*connection, edits);
        const double save = secondsSince(start);
        start = std::chrono::steady_clock::now();
        fq::applySavedRows(rows, saved, edits);
        const double apply = secondsSince(start);
        std::printf("save:               %.4f s (%lld rows written and read again)\n", save,
                    static_cast<long long>(saved.replaced.size()));
        std::printf("rows put in place:  %.4f s, sort kept: %s, count %lld\n", apply,
                    rows.sortCriterion().toUtf8().constData(), static_cast<long long>(rows.recordCount()));
        std::printf("save and put:       %.4f s\n", save + apply);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", fq::describe(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
