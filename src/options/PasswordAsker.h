#pragma once

#include <QString>

#include <optional>

// Asks for the history server's password in a box; the real one shows a password field, tests
// answer it. nullopt when the box was cancelled.
class PasswordAsker
{
public:
    virtual ~PasswordAsker() = default;
    virtual std::optional<QString> askPassword(const QString& prompt) = 0;
};
