#pragma once

#include "history/HistoryResult.h"
#include "history/RunRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The runs that ended while the history could not take them (busy, a full disk, read-only, a server
// out of reach), in a file "kibarin-history.pending" of their own in the data folder, until they are
// handed to the history. Each run is one line, appended and flushed to disk before the run's end is
// told it is kept: a checksum, a space and the run as JSON, with why it waits. A line that was handed
// over (or erased, or kept aside) has its space turned into '!' in place: the lines still waiting
// are never rewritten, and the file is read in bounded batches whatever its size. Once every line
// is settled the file is replaced by an empty one.
//
// A line that is damaged (a crash cut it short, its checksum or JSON is wrong) or whose run is
// outside RunLimits is copied to "kibarin-history.pending.damaged" (which the program never
// deletes) and settled. The file is made with room for some hundreds of runs reserved beyond its
// end, so that runs can still wait on a disk the history has filled. All copies of the program take
// the history's lock around each step, so none interleave.
class PendingJournal
{
public:
    static const QString kFileName;
    static const QString kDamagedFileName;
    // One batch: about a megabyte of lines, a few tens of milliseconds to store.
    static constexpr int kBatchRuns = 2000;
    static constexpr qint64 kBatchBytes = 1024 * 1024;
    // A run's line is a few kilobytes at most; a longer one is damage, copied aside piece by piece.
    static constexpr qint64 kLongestLine = 256 * 1024;
    // Room for some 500 runs.
    static constexpr qint64 kReservedBytes = 256 * 1024;

    struct Waiting
    {
        std::vector<RunRecord> runs; // in the order they ended
        QString why;                 // why the latest of them waits
    };

    // Where a pass over the file has come to; a file replaced meanwhile is read again from its start.
    struct Cursor
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 offset = 0;
        qint64 lastStart = -1; // the line before offset, known by its checksum
        QByteArray lastSum;
    };

    struct Batch
    {
        std::vector<RunRecord> runs;
        std::vector<qint64> starts; // where each run's line starts
        std::vector<QByteArray> sums;
        QString why;
        qint64 keptAside = 0;
        QString asideWhy; // why the latest line kept aside was
        QString problem;  // a damaged line that could not be kept aside (it stays)
        bool atEnd = false;
        Cursor after; // where the pass goes on once the batch is settled
    };

    enum class LineState
    {
        Run,
        Settled,
        Damaged,
        OutOfRange
    };

    explicit PendingJournal(const QString& folder) : m_folder(folder) {}
    void setFolder(const QString& folder) { m_folder = folder; }
    QString path() const { return m_folder.isEmpty() ? QString() : m_folder + kFileName; }
    QString damagedPath() const { return m_folder.isEmpty() ? QString() : m_folder + kDamagedFileName; }

    // Nothing waits (the file is missing or empty); one look at the file, no reading.
    bool isEmpty() const;
    // Makes the file, with its room, when there is none; best effort.
    void reserve();
    HistoryResult append(const RunRecord& run, const QString& why);
    // The next batch of waiting runs from the cursor on; damaged lines met on the way are kept aside.
    HistoryResult next(const Cursor& from, Batch& batch);
    // Settles the lines of the batch whose runs settled() picks and moves the cursor past the batch;
    // the file is emptied once every line is settled.
    HistoryResult settle(Cursor& cursor, const Batch& batch,
                         const std::function<bool(const RunRecord&)>& settled);
    // Keeps a run that is outside RunLimits in the damaged file, never to be stored.
    HistoryResult keepAside(const RunRecord& run, const QString& why);
    // Every waiting run, read batch by batch (for small journals and tests).
    HistoryResult read(Waiting& waiting);
    // Settles every waiting run that drop() picks (erased), keeping every other one.
    HistoryResult remove(const std::function<bool(const RunRecord&)>& drop);
    // Lines that wait (damaged ones not yet met included), and lines kept aside.
    qint64 waitingLines() const;
    qint64 damagedLines() const;

    static QByteArray lineOf(const RunRecord& run, const QString& why);
    // What a line (without its newline) holds; for Damaged and OutOfRange, why in `why`.
    static LineState stateOf(const QByteArray& line, RunRecord& run, QString& why);

private:
    HistoryResult keepAside(int damagedFd, const QByteArray& line) const;
    void recycleIfSettled(int fd);

    QString m_folder;
};
