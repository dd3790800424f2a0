#pragma once

#include "data/Field.h"
#include "data/rows/RowFormat.h"

#include <vector>

namespace fq {

// A database's open result: its fields, then its rows one at a time.
// Used from one thread at a time, but for cancel().
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<Field>& fields() const = 0;
    // Writes the next row's cells; false at the end. Raises fq::Error.
    virtual bool fetch(RowWriter& row) = 0;
    // Cancels the statement behind the rows in the engine, from any thread
    // while the cursor lives: a fetch waiting on it fails soon after.
    virtual void cancel() {}
};

} // namespace fq
