#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>

namespace fq {

// What a grid's data control holds: a connection string, a record source and,
// after Refresh, the recordset of that record source on a connection of its own.
class DataControl {
public:
    QString connectionString;
    int commandType = 1;  // adCmdText
    QString recordSource;
    // Read only for a record source that is only shown or written out, so
    // that it can never change the database.
    Access access = Access::ReadWrite;

    // Opens the record source; the recordset before it is closed first. A
    // record source that returns no rows leaves a closed recordset.
    // Raises fq::Error.
    void refresh(Recordset::FetchListener listener = {});

    Recordset& recordset() { return recordset_; }
    const Recordset& recordset() const { return recordset_; }

private:
    Recordset recordset_;
};

} // namespace fq
