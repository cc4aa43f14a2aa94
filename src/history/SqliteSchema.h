#pragma once

#include <QStringList>

#include <vector>

// The history file's schema, step by step: each step brings a file from the version before it to
// its own, so a file of any older version is brought up to date one step after another. A new step
// goes at the end with the next version, and kVersion follows it.
namespace SqliteSchema {

constexpr int kVersion = 7;

struct Step
{
    int version;
    QStringList statements;
};

// In the order of their versions, 1 to kVersion.
const std::vector<Step>& steps();

} // namespace SqliteSchema
