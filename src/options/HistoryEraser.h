#pragma once

#include <QString>

enum class EraseResult
{
    Erased,
    StillInFile, // erased, but another copy still reads an older state, which keeps it in the file
    Failed,      // nothing or not all of it was erased
};

// Erases the practice history of one user; the options dialog asks before it calls this.
class HistoryEraser
{
public:
    virtual ~HistoryEraser() = default;
    virtual EraseResult eraseUser(const QString& userName) = 0;
};
