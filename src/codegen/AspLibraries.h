#pragma once

#include "codegen/GeneratedFile.h"

#include <QString>

namespace fq {

// The folder "ASP Libraries" whose general.asp and ado.asp every spreadsheet
// site receives: the context's folder when one is given, else the one beside
// the program, else the one in the installed data folder.
QString aspLibrariesFolder(const GenerationContext& context);

} // namespace fq
