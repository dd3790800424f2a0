#pragma once

#include <QString>

namespace fq {

inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 1;
inline constexpr int VersionRevision = 2;

// "1.1.2": each number in decimal without leading zeros.
inline QString versionTriple()
{
    return QString::number(VersionMajor) + "." + QString::number(VersionMinor) + "."
         + QString::number(VersionRevision);
}

} // namespace fq
