#pragma once

#include "codegen/GeneratedFile.h"

#include <QString>

#include <vector>

namespace fq {

// A planned file against what is on disk at its path. A stamp line (the
// program's version and the time) that differs alone does not make a file
// changed: every run has a new one.
enum class PlannedStatus { New, Unchanged, Changed };

struct PlannedComparison {
    GeneratedFile file;
    PlannedStatus status = PlannedStatus::New;
    // A unified diff from the file on disk to the planned one, stamp lines
    // aside; empty when unchanged.
    QString diff;
};

PlannedComparison compareWithDisk(const GeneratedFile& file);
std::vector<PlannedComparison> compareWithDisk(const std::vector<GeneratedFile>& files);

// "new", "unchanged" or "changed".
QString statusWord(PlannedStatus status);

// True when some file is new or changed.
bool anyChange(const std::vector<PlannedComparison>& comparisons);

// True when writing would replace some file on disk by other content (the
// stamp line aside): the only case where the user has something to lose.
bool changesAFileOnDisk(const std::vector<PlannedComparison>& comparisons);

} // namespace fq
