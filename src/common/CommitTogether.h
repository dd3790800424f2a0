#pragma once

#include <QString>

#include <vector>

namespace fq {

class PartialFile;

// Moves complete files into place as one: each target is checked, then its
// old file kept aside under a second name, before any rename; a failure puts
// every old file back. With more than one file a journal in the first
// file's folder records the moves until they are done, so a run killed part
// way is finished by finishInterruptedWrites. Raises fq::Error naming the
// file at fault; on success no file is left but the targets.
void commitTogether(const std::vector<PartialFile*>& files);

// Finishes the moves a run killed part way left behind in folder (its
// journal names them), or in every folder a killed run was writing into when
// folder is empty. Leaves alone a journal a running process holds. Returns
// how many were finished.
int finishInterruptedWrites(const QString& folder = {});

// Faults for tests of commitTogether: the process kills itself (SIGKILL)
// after the given number of renames, or the rename of that index fails
// (EIO); -1 for neither.
struct CommitFaultsForTesting {
    int killAfterRenames = -1;
    int failRename = -1;
};
void setCommitFaultsForTesting(CommitFaultsForTesting faults);

} // namespace fq
