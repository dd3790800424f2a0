#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace fqtest {

// One case of a generator's golden test: what the generator is given, and the
// folder under tests/golden/<generator>/ holding the files it must write.
// Fields are the case's fields, or only their names where the test types them alike.
template <typename Fields>
struct GoldenCase {
    const char* folder;
    Fields fields;
    QString connection;
    QString source;
    // The regional one the generator writes sizes with.
    QString decimalSeparator = ".";
};

// Names the case in failure messages rather than dumping its bytes.
template <typename Fields>
void PrintTo(const GoldenCase<Fields>& c, std::ostream* os)
{
    *os << c.folder;
}

// The case's test name: its folder without the hyphens a test name may not hold.
inline constexpr auto goldenCaseName = [](const auto& info) {
    std::string name = info.param.folder;
    std::erase(name, '-');
    return name;
};

} // namespace fqtest
