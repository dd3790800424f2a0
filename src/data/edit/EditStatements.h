#pragma once

#include <QString>

namespace fq {

// The databases whose rows a save writes, as the statements differ for them.
enum class EditDbms { SQLite, PostgreSQL, MariaDB, Other };

EditDbms editDbmsOf(const QString& dbmsName);

// A column's name as the statements of a save write it on the database
// named dbmsName: always in its quote, a quote inside doubled.
QString quotedForEdits(const QString& name, const QString& dbmsName);

} // namespace fq
