// Editing rows in a grid window on MariaDB, natively and through its ODBC driver: the cases every database runs.

#include "app/GridEditCases.h"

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

} // namespace

class FrmGridEditMariadbTest : public GridEditCases {
    Q_OBJECT
public:
    FrmGridEditMariadbTest()
        : GridEditCases(
            database, "FORMQUILL_MARIADB_NATIVE_CONNECTION or its ODBC one is not set; run under scripts/with-mariadb")
    {
    }
};

QTEST_MAIN(FrmGridEditMariadbTest)
#include "FrmGridEditMariadb_test.moc"
