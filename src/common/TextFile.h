#pragma once

#include <QString>
#include <QStringList>

namespace fq {

// Creates or replaces the file at path with text, in the locale's encoding,
// adding no line end. The old file is replaced only once the new one is
// complete (through PartialFile, which refuses readFiles, the databases
// being read). True on success, false on any failure; raises nothing.
bool WriteTextFile(const QString& path, const QString& text, const QStringList& readFiles = {});

} // namespace fq
