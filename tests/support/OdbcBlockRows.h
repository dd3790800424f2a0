#pragma once

#include "data/odbc/OdbcCursor.h"

namespace fqtest {

// Rows an ODBC block fetch brings, forced while it lives.
class BlockRows {
public:
    explicit BlockRows(int rows) { fq::setOdbcBlockRowsForTesting(rows); }
    ~BlockRows() { fq::setOdbcBlockRowsForTesting(0); }
    BlockRows(const BlockRows&) = delete;
    BlockRows& operator=(const BlockRows&) = delete;
};

} // namespace fqtest
