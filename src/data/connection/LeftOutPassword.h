#pragma once

#include "common/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the password of a connection string that leaves it out
// (ConnectionString::leavesPasswordOut) comes from, so it need not be
// written on a command line, where every user's ps shows it.
namespace fq {

class Connection;

// Raised by a backend whose server refused a login for want of a password,
// when it was given none.
class PasswordNeeded : public Error {
public:
    using Error::Error;
};

// Asks the user for a password, shown the connection string masked; gives
// nothing when the user gives none. The command line sets one on a
// terminal; the windows set none.
using PasswordPrompt = std::function<std::optional<QString>(const QString& shownConnectionString)>;
void setPasswordPrompt(PasswordPrompt prompt);

// The environment variable a left-out password is taken from.
inline constexpr const char* PasswordVariable = "FORMQUILL_PASSWORD";

// Opens, through open, a connection whose string leaves its password out:
// with FORMQUILL_PASSWORD's value when it is set; otherwise with none, and
// when the server asks for one (open raises PasswordNeeded) once more with
// the prompt's answer. An answer that opened is kept for the process, so a
// command's second connection on the same string does not ask again.
std::shared_ptr<Connection>
openLeavingPasswordOut(const QString& connectionString,
                       const std::function<std::shared_ptr<Connection>(const std::optional<QString>& password)>& open);

// A value as it is written in a connection string: as it is when plain,
// else in braces, a "}" doubled.
QString connectionStringBraced(const QString& value);

} // namespace fq
