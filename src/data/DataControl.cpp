#include "data/DataControl.h"

#include "data/Connection.h"

namespace fq {

void DataControl::refresh(Recordset::FetchListener listener)
{
    recordset_.close();
    auto connection = Connection::open(connectionString, access);
    // The recordset keeps what it needs of the connection while it fetches.
    recordset_ = connection->openRecordset(recordSource, std::move(listener));
}

} // namespace fq
