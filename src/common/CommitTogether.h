#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

class PartialFile;

// Moves complete files into place as one: each target is checked, then its
// old file kept aside under a second name, before any rename; a failure puts
// every old file back. With more than one file a journal in the folder that
// holds them all (commonFolder) records the moves until they are done, so a
// run killed part way is finished by finishInterruptedWrites. Raises fq::Error naming the
// file at fault; on success no file is left but the targets.
void commitTogether(const std::vector<PartialFile*>& files);

// What finishInterruptedWrites did: how many journals it finished, and each
// it refused as "PATH: why".
struct InterruptedWrites {
    int finished = 0;
    QStringList refused;
};

// Finishes the moves a run killed part way left behind in folder (its
// journal names them), or in every folder a killed run was writing into when
// folder is empty. Leaves alone a journal a running process holds. A journal
// this user's runs would not have left (another user's, a link, one naming
// files outside its own folder, or not shaped as one) is refused: left as it
// is, nothing it names touched, and said on standard error.
InterruptedWrites finishInterruptedWrites(const QString& folder = {});

// Whether a running process holds a journal in folder: its moves are under way.
bool runWritingInto(const QString& folder);

// The innermost folder holding every one of folders, links resolved: where
// the journal of a set written into them goes.
QString commonFolder(const QStringList& folders);

// Faults for tests of commitTogether: the process kills itself (SIGKILL)
// after the given number of renames, or the rename of that index fails
// (EIO); -1 for neither.
struct CommitFaultsForTesting {
    int killAfterRenames = -1;
    int failRename = -1;
};
void setCommitFaultsForTesting(CommitFaultsForTesting faults);

} // namespace fq
