#pragma once

#include "codegen/GeneratedFile.h"

#include <QStringList>

#include <vector>

namespace fq {

// What a failure does with a file it cut short while writing it aside: a
// single file keeps the part written in PATH.partial, which the raised error
// names; a site discards everything it wrote.
enum class Unfinished { KeepPartial, Discard };

// Writes a list of generated files through the one writer (PartialFile):
// each is written aside and synced; once every one is complete they are
// moved into place together (commitTogether), so a failure leaves every
// target as it was. A killed run's moves in the first file's folder are
// finished first. None may be one of readFiles, the databases being read.
// The first failure raises, naming the file.
void writeFiles(const std::vector<GeneratedFile>& files, Unfinished unfinished = Unfinished::Discard,
                const QStringList& readFiles = {});

} // namespace fq
