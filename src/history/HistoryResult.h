#pragma once

#include <QString>

enum class HistoryStatus
{
    Written,
    Pending, // not written yet: kept in the pending journal, written into the history later
    NotKept, // no data folder yet (nothing is written anywhere)
    Failed,  // neither written nor kept for later; the problem says why
};

// Why an operation on the history did not go through. Every kind but Damaged and Newer is expected to
// pass: the runs wait in the pending journal meanwhile.
enum class HistoryFault
{
    None,
    Busy,        // another copy held the history longer than a run's end waits
    DiskFull,    // no room left on the disk
    ReadOnly,    // the history (or its folder) is read-only
    Unreachable, // a server that cannot be reached
    Damaged,     // the file is not a history this program can read
    Newer,       // written by a newer version of the program, left alone
    Denied,      // the server's role for this connection may not do it (the class view's reads)
    Other,
};

// What one operation on the history came to; the one result every part of the history returns.
struct HistoryResult
{
    HistoryStatus status = HistoryStatus::Written;
    HistoryFault fault = HistoryFault::None;
    QString problem; // in Japanese, naming the first cause; empty when nothing failed

    bool ok() const { return status == HistoryStatus::Written; }

    static HistoryResult written() { return {}; }
    static HistoryResult notKept() { return {HistoryStatus::NotKept, HistoryFault::None, {}}; }
    static HistoryResult failed(HistoryFault fault, const QString& problem)
    {
        return {HistoryStatus::Failed, fault, problem};
    }
};

// What erasing a user's history did. Written when the runs are gone from the history and from the
// file it lives in; Pending when they are gone from the history but another copy still reads an
// older state of it, so the file keeps them until that copy stops reading.
struct HistoryErasure : HistoryResult
{
    qint64 erasedRuns = 0;
};
