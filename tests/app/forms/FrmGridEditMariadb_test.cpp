// Editing rows in a grid window on MariaDB, natively: the cases every database runs.

#include "app/GridEditing.h"

#include <QtTest>

using namespace fqtest;

namespace {

EditDatabase database()
{
    return {qEnvironmentVariable("FORMQUILL_MARIADB_NATIVE_CONNECTION"), "id integer auto_increment primary key", "Duplicate entry",
            {"create table grid_edit_fixed (a integer, b varchar(10))",
             "insert into grid_edit_fixed values (1, 'one')", "insert into grid_edit_fixed values (1, 'one')"}};
}

} // namespace

class FrmGridEditMariadbTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (database().connectionString.isEmpty())
            QSKIP("FORMQUILL_MARIADB_NATIVE_CONNECTION is not set; run under scripts/with-mariadb");
    }

    void changeAddDeleteNullAndSave() { fqtest::changeAddDeleteNullAndSave(database()); }
    void escDropsAndAnUnreadableValueIsRefused() { fqtest::escDropsAndAnUnreadableValueIsRefused(database()); }
    void discardDropsEveryEdit() { fqtest::discardDropsEveryEdit(database()); }
    void aRowChangedByAnotherConnectionIsReported() { fqtest::aRowChangedByAnotherConnectionIsReported(database()); }
    void aRefusedSaveWritesNothingAndKeepsTheEdits() { fqtest::aRefusedSaveWritesNothingAndKeepsTheEdits(database()); }
    void closingAndSortingAskFirst() { fqtest::closingAndSortingAskFirst(database()); }
    void closingWithSaveSavesThenCloses() { fqtest::closingWithSaveSavesThenCloses(database()); }
    void aTableWithoutAKeyStaysReadOnly() { fqtest::aTableWithoutAKeyStaysReadOnly(database()); }
};

QTEST_MAIN(FrmGridEditMariadbTest)
#include "FrmGridEditMariadb_test.moc"
