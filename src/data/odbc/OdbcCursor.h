#pragma once

#include "data/odbc/OdbcHandles.h"
#include "data/rows/Cursor.h"

#include <QString>

#include <memory>
#include <vector>

namespace fq {

// A statement run again on the same handle for the next rows once a result
// of rows rows is read (a server cursor's FETCH); none where statement is empty.
// As the cursor goes, it leaves the program's transaction where it ran in
// one (OdbcHandles::ownCursorEnded, given ended to close it while the
// transaction goes on); elsewhere ended is run on the connection where not empty.
struct OdbcRefetch {
    QString statement;
    SQLULEN rows = 0;
    QString ended;
    bool inOwnTransaction = false;
};

// The rows of an executed statement, fetched a block of rows at a time into
// bound buffers; a value too long for its buffer is read whole.
// Columns in typed are read as those types, not as the statement describes
// them (the SQLite ODBC driver's types from a first row it has not read),
// and their cells, where marked stored, as sqliteStoredCells encodes them.
std::unique_ptr<Cursor> makeOdbcCursor(std::shared_ptr<OdbcHandles> handles, std::unique_ptr<OdbcStatement> statement,
                                       QString source, const std::vector<OdbcColumnType>& typed = {},
                                       OdbcRefetch refetch = {});

// The fields a cursor on the statement (prepared or executed) would have.
std::vector<Field> describeOdbcFields(const OdbcStatement& statement, const std::vector<OdbcColumnType>& typed = {});

// Rows a cursor fetches at once (0: from the columns' sizes), and the
// fetches cursors have made so far.
void setOdbcBlockRowsForTesting(int rows);
qint64 odbcBlocksFetchedForTesting();

} // namespace fq
