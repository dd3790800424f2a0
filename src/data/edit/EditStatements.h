#pragma once

#include <QString>

namespace fq {

// A column's name as the statements of a save write it on the database
// named dbmsName: always in its quote, a quote inside doubled.
QString quotedForEdits(const QString& name, const QString& dbmsName);

} // namespace fq
