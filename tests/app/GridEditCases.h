#pragma once

// The grid-editing cases every server runs, natively and through its ODBC
// driver, as one Qt Test class: each server's test derives from it, naming
// its database.

#include "app/GridEditing.h"

#include <QObject>

#include <functional>

namespace fqtest {

class GridEditCases : public QObject {
    Q_OBJECT
public:
    // database(odbc) is the server natively, or through its ODBC driver;
    // unreachable says what to set when its connection string is empty.
    GridEditCases(std::function<EditDatabase(bool odbc)> database, QString unreachable);

private slots:
    void init();

    void changeAddDeleteNullAndSave_data();
    void changeAddDeleteNullAndSave();
    void escDropsAndAnUnreadableValueIsRefused_data();
    void escDropsAndAnUnreadableValueIsRefused();
    void discardDropsEveryEdit_data();
    void discardDropsEveryEdit();
    void aRowChangedByAnotherConnectionIsReported_data();
    void aRowChangedByAnotherConnectionIsReported();
    void aRefusedSaveWritesNothingAndKeepsTheEdits_data();
    void aRefusedSaveWritesNothingAndKeepsTheEdits();
    void closingAndSortingAskFirst_data();
    void closingAndSortingAskFirst();
    void closingWithSaveSavesThenCloses_data();
    void closingWithSaveSavesThenCloses();
    void aTableWithoutAKeyStaysReadOnly_data();
    void aTableWithoutAKeyStaysReadOnly();

private:
    // The database of the row running.
    EditDatabase current() const;

    std::function<EditDatabase(bool odbc)> database_;
    QString unreachable_;
};

} // namespace fqtest
