#pragma once

#include "common/Encoding.h"

#include <QString>

#include <new>
#include <stdexcept>

namespace fq {

// The one exception type of the core. what() is the description a user sees:
// the database's own message where there is one. A path in it that is no
// UTF-8 keeps its bytes (toPathBytes), so the user sees the name they gave.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description)
        : std::runtime_error(toPathBytes(description).toStdString()) {}
    explicit Error(const std::string& description) : std::runtime_error(description) {}
    explicit Error(const char* description) : std::runtime_error(description) {}

    QString description() const { return fromPathBytes(QByteArray(what())); }
};

// Raised by long work that was asked to stop and did: not a failure, so
// nobody reports or logs it. Told apart by its type, never by its text.
class Stopped : public Error {
public:
    explicit Stopped(const char* description = "Stopped") : Error(description) {}
    explicit Stopped(const QString& description) : Error(description) {}
};

// What any exception says to the user. The one decoding of what(): the
// core's texts, and what the system and the drivers said, keep the bytes of
// a path that is no UTF-8, as Error put them there.
// Memory that ran out is said in words, not as "std::bad_alloc".
inline QString describe(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return QStringLiteral("Out of memory.");
    return fromPathBytes(QByteArray(e.what()));
}

} // namespace fq
