// The connection-string parser: any text either parses or raises fq::Error,
// and what it hands to ODBC parses again to the same values.
#include "common/Error.h"
#include "data/connection/ConnectionString.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const fq::ConnectionString parsed(text);
        static const char* const keys[] = {"Provider", "Data Source", "Driver", "DSN", "Database", ""};
        for (const char* key : keys)
            (void)parsed.value(QString::fromLatin1(key));
        try {
            (void)parsed.backend();
        } catch (const fq::Error&) {
            // An unsupported provider is a user's mistake, reported as such.
        }
        const fq::ConnectionString again(parsed.withoutProvider());
        for (const char* key : keys) {
            if (QString::fromLatin1(key).compare("Provider", Qt::CaseInsensitive) == 0)
                continue;
            if (again.value(QString::fromLatin1(key)) != parsed.value(QString::fromLatin1(key)))
                std::abort();
        }
    } catch (const fq::Error&) {
        // Malformed text: the error is the expected outcome.
    }
    return 0;
}
