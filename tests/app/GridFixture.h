#pragma once

// A grid window on a table of a small SQLite database, opened through the
// table picker as the user would, and the bits the command tests read back.

#include "app/AppTestSupport.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace fqtest {

inline const char* const PeopleSql =
    "create table people (id integer, name varchar(50), note text, born date);"
    "insert into people values (1, 'Smith', 'abc first', '1970-01-02');"
    "insert into people values (2, 'Jones', 'xyz', '1980-03-04');"
    "insert into people values (3, 'Smithers', 'abc second', '1990-05-06');"
    "insert into people values (4, 'Brown', null, '2000-07-08');";

inline fq::FrmGrid* openGrid(fq::MDIForm1& main, const fq::Services& services,
                             const QString& connectionString, const QString& table)
{
    auto* grid = new fq::FrmGrid(services, &main);
    fq::FrmTable picker(services, &main, &main);
    picker.ConnectionString = connectionString;
    picker.FormGrid = grid;
    picker.Form_Load();
    if (!QTest::qWaitFor([&] { return !picker.busy(); }, 10000))
        qWarning("the table listing did not end");
    const auto items = picker.ListTable->findItems(table, Qt::MatchExactly);
    if (!items.isEmpty())
        picker.ListTable->setCurrentItem(items.first());
    picker.cmdOpen_Click();
    if (!QTest::qWaitFor([&] { return !picker.busy(); }, 10000))
        qWarning("the table did not open");
    return grid;
}

// The name of the person with id, read straight from the file; empty when none.
inline QString nameOf(const QString& databasePath, int id)
{
    QString name;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(databasePath).constData(), &db);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "select name from people where id = " + QByteArray::number(id);
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return name;
}

// A main window and a grid window on the people table in a fresh folder,
// which is also the program's folder, so the error log lands there, and
// holds the user's configuration folder.
struct PeopleGrid {
    QTemporaryDir dir;
    // The user's settings (the template folder) start empty, in the folder.
    ConfigFolderAt config{dir.filePath("config")};
    ScriptedServices s;
    fq::MDIForm1 main{s.services};
    fq::FrmGrid* grid = nullptr;

    explicit PeopleGrid(const char* sql = PeopleSql)
    {
        fq::setProgramFolderForTesting(dir.path());
        makeDatabase(databasePath(), sql);
        main.setOpenOdbcOnFirstActivation(false);
        grid = openGrid(main, s.services, connectionString(), "people");
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
    }
    ~PeopleGrid() { fq::setProgramFolderForTesting({}); }

    QString databasePath() const { return dir.filePath("people.db"); }
    QString connectionString() const { return "Provider=SQLite;Data Source=" + databasePath(); }
    QString errorLog() const
    {
        QFile file(fq::errorLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    qint64 position() const { return grid->Adodc1->Recordset().absolutePosition(); }
    void selectCell(int row, int col)
    {
        grid->DataGrid1->setCurrentIndex(grid->DataGrid1->model()->index(row, col));
    }
};

} // namespace fqtest
