#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

struct OdbcDataSource {
    QString name;
    QString description;  // the driver's name
};

// The data sources and drivers unixODBC knows; empty lists when it knows none
// or cannot be asked.
std::vector<OdbcDataSource> odbcDataSources();
QStringList odbcDrivers();

} // namespace fq
