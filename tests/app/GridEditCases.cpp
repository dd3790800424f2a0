/*
 * Runs each grid-editing case once natively and once through the ODBC driver. Qt Test first calls
 * a slot's _data twin to fill the rows, then init() and the slot for each row. Both get the row's
 * database from current(), and the slot hands it to the free function of the same name, which does
 * the checking.
 */
#include "app/GridEditCases.h"

#include <QtTest>

namespace fqtest {

namespace {

void bothPaths()
{
    // Name and type must match the QFETCH in current(), which looks the column up at run time.
    QTest::addColumn<bool>("odbc");
    QTest::newRow("native") << false;
    QTest::newRow("ODBC") << true;
}

} // namespace

GridEditCases::GridEditCases(std::function<EditDatabase(bool odbc)> database, QString unreachable)
    : database_(std::move(database)), unreachable_(std::move(unreachable))
{
}

EditDatabase GridEditCases::current() const
{
    QFETCH(bool, odbc);
    return database_(odbc);
}

void GridEditCases::init()
{
    // A skip here ends only the running row, so an empty ODBC connection string still lets
    // "native" run.
    if (current().connectionString.isEmpty())
        QSKIP(qPrintable(unreachable_));
}

void GridEditCases::changeAddDeleteNullAndSave_data() { bothPaths(); }
// Without fqtest:: the name would find this member, which takes no argument.
void GridEditCases::changeAddDeleteNullAndSave() { fqtest::changeAddDeleteNullAndSave(current()); }

void GridEditCases::escDropsAndAnUnreadableValueIsRefused_data() { bothPaths(); }
void GridEditCases::escDropsAndAnUnreadableValueIsRefused()
{
    fqtest::escDropsAndAnUnreadableValueIsRefused(current());
}

void GridEditCases::discardDropsEveryEdit_data() { bothPaths(); }
void GridEditCases::discardDropsEveryEdit() { fqtest::discardDropsEveryEdit(current()); }

void GridEditCases::aRowChangedByAnotherConnectionIsReported_data() { bothPaths(); }
void GridEditCases::aRowChangedByAnotherConnectionIsReported()
{
    fqtest::aRowChangedByAnotherConnectionIsReported(current());
}

void GridEditCases::aRefusedSaveWritesNothingAndKeepsTheEdits_data() { bothPaths(); }
void GridEditCases::aRefusedSaveWritesNothingAndKeepsTheEdits()
{
    fqtest::aRefusedSaveWritesNothingAndKeepsTheEdits(current());
}

void GridEditCases::closingAndSortingAskFirst_data() { bothPaths(); }
void GridEditCases::closingAndSortingAskFirst() { fqtest::closingAndSortingAskFirst(current()); }

void GridEditCases::closingWithSaveSavesThenCloses_data() { bothPaths(); }
void GridEditCases::closingWithSaveSavesThenCloses() { fqtest::closingWithSaveSavesThenCloses(current()); }

void GridEditCases::aTableWithoutAKeyStaysReadOnly_data() { bothPaths(); }
void GridEditCases::aTableWithoutAKeyStaysReadOnly() { fqtest::aTableWithoutAKeyStaysReadOnly(current()); }

} // namespace fqtest
