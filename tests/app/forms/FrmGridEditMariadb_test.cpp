// Editing rows in a grid window on MariaDB, natively and through its ODBC driver: the cases every database runs.

#include "app/GridEditing.h"

#include <QtTest>

using namespace fqtest;

namespace {

// The server natively, or through its ODBC driver.
EditDatabase database(bool odbc)
{
    return {qEnvironmentVariable(odbc ? "FORMQUILL_MARIADB_CONNECTION" : "FORMQUILL_MARIADB_NATIVE_CONNECTION"),
            "id integer auto_increment primary key",
            "Duplicate entry",
            {"create table grid_edit_fixed (a integer, b varchar(10))", "insert into grid_edit_fixed values (1, 'one')",
             "insert into grid_edit_fixed values (1, 'one')"}};
}

void bothPaths()
{
    QTest::addColumn<bool>("odbc");
    QTest::newRow("native") << false;
    QTest::newRow("ODBC") << true;
}

} // namespace

class FrmGridEditMariadbTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QFETCH(bool, odbc);
        if (database(odbc).connectionString.isEmpty())
            QSKIP("FORMQUILL_MARIADB_NATIVE_CONNECTION or its ODBC one is not set; run under scripts/with-mariadb");
    }

    void changeAddDeleteNullAndSave_data() { bothPaths(); }
    void changeAddDeleteNullAndSave()
    {
        QFETCH(bool, odbc);
        fqtest::changeAddDeleteNullAndSave(database(odbc));
    }
    void escDropsAndAnUnreadableValueIsRefused_data() { bothPaths(); }
    void escDropsAndAnUnreadableValueIsRefused()
    {
        QFETCH(bool, odbc);
        fqtest::escDropsAndAnUnreadableValueIsRefused(database(odbc));
    }
    void discardDropsEveryEdit_data() { bothPaths(); }
    void discardDropsEveryEdit()
    {
        QFETCH(bool, odbc);
        fqtest::discardDropsEveryEdit(database(odbc));
    }
    void aRowChangedByAnotherConnectionIsReported_data() { bothPaths(); }
    void aRowChangedByAnotherConnectionIsReported()
    {
        QFETCH(bool, odbc);
        fqtest::aRowChangedByAnotherConnectionIsReported(database(odbc));
    }
    void aRefusedSaveWritesNothingAndKeepsTheEdits_data() { bothPaths(); }
    void aRefusedSaveWritesNothingAndKeepsTheEdits()
    {
        QFETCH(bool, odbc);
        fqtest::aRefusedSaveWritesNothingAndKeepsTheEdits(database(odbc));
    }
    void closingAndSortingAskFirst_data() { bothPaths(); }
    void closingAndSortingAskFirst()
    {
        QFETCH(bool, odbc);
        fqtest::closingAndSortingAskFirst(database(odbc));
    }
    void closingWithSaveSavesThenCloses_data() { bothPaths(); }
    void closingWithSaveSavesThenCloses()
    {
        QFETCH(bool, odbc);
        fqtest::closingWithSaveSavesThenCloses(database(odbc));
    }
    void aTableWithoutAKeyStaysReadOnly_data() { bothPaths(); }
    void aTableWithoutAKeyStaysReadOnly()
    {
        QFETCH(bool, odbc);
        fqtest::aTableWithoutAKeyStaysReadOnly(database(odbc));
    }
};

QTEST_MAIN(FrmGridEditMariadbTest)
#include "FrmGridEditMariadb_test.moc"
