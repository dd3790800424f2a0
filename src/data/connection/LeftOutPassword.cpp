/*
 * Settles which password opens a connection whose string has none. The environment variable, when
 * set, is the sole attempt; next comes an answer that has already opened this same string;
 * otherwise an open without a password runs first, and its PasswordNeeded leads to the prompt.
 * Prompt and answers are shared by the whole process under one mutex, while a second mutex is held
 * across a question and the open that tries its answer.
 */
#include "data/connection/LeftOutPassword.h"

#include "data/connection/ConnectionString.h"

#include <QHash>

#include <mutex>

namespace fq {

namespace {

struct Prompting {
    std::mutex mutex;
    PasswordPrompt prompt;
    QHash<QString, QString> answered; // by connection string
    // One question at a time: a second connection of the same string waits
    // for the first's answer instead of asking again.
    std::mutex asking;
};

Prompting& prompting()
{
    static Prompting state;
    return state;
}

std::optional<QString> answeredFor(const QString& connectionString)
{
    Prompting& state = prompting();
    const std::lock_guard lock(state.mutex);
    const auto found = state.answered.constFind(connectionString);
    if (found == state.answered.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

void setPasswordPrompt(PasswordPrompt prompt)
{
    Prompting& state = prompting();
    const std::lock_guard lock(state.mutex);
    state.prompt = std::move(prompt);
    state.answered.clear();
}

std::shared_ptr<Connection>
openLeavingPasswordOut(const QString& connectionString,
                       const std::function<std::shared_ptr<Connection>(const std::optional<QString>& password)>& open)
{
    if (qEnvironmentVariableIsSet(PasswordVariable))
        return open(qEnvironmentVariable(PasswordVariable));
    if (const std::optional<QString> known = answeredFor(connectionString))
        return open(known);
    try {
        return open(std::nullopt);
    } catch (const PasswordNeeded&) {
        Prompting& state = prompting();
        PasswordPrompt prompt;
        {
            // Copied out so that state.mutex is free while the user types; answeredFor below takes
            // it too and would deadlock if it were still held.
            const std::lock_guard lock(state.mutex);
            prompt = state.prompt;
        }
        if (!prompt)
            throw;
        const std::lock_guard asking(state.asking);
        std::optional<QString> password = answeredFor(connectionString);
        if (!password)
            password = prompt(ConnectionString::masked(connectionString));
        if (!password)
            throw;
        // An answer is kept only once it has opened: if this raises, nothing is stored and the
        // next caller is asked again.
        std::shared_ptr<Connection> connection = open(password);
        const std::lock_guard lock(state.mutex);
        state.answered.insert(connectionString, *password);
        return connection;
    }
}

QString connectionStringBraced(const QString& value)
{
    // An empty value counts as plain and stays empty; p;w}d becomes {p;w}}d}.
    const bool plain = !value.contains(';') && !value.contains('{') && !value.contains('}') && !value.startsWith('"')
        && !value.startsWith('\'') && value.trimmed() == value;
    return plain ? value : "{" + QString(value).replace("}", "}}") + "}";
}

} // namespace fq
