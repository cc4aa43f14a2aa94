#pragma once

#include "history/HistoryResult.h"
#include "history/RunRecord.h"

#include <QString>

#include <functional>
#include <vector>

// The runs that ended while the history could not take them (busy, a full disk, read-only, a server
// out of reach), in a small file "kibarin-history.pending" of their own in the data folder, until they
// are handed to the history. Each run is one line, appended and flushed to disk before the run's end
// is told it is kept: a checksum and the run as JSON, with why it waits. A line cut short by a crash
// was never acknowledged and is dropped; every change but an append replaces the file whole. All
// copies of the program take the history's lock around each step, so none interleave.
class PendingJournal
{
public:
    static const QString kFileName;

    struct Waiting
    {
        std::vector<RunRecord> runs; // in the order they ended
        QString why;                 // why the latest of them waits
    };

    explicit PendingJournal(const QString& folder) : m_folder(folder) {}
    void setFolder(const QString& folder) { m_folder = folder; }
    QString path() const { return m_folder.isEmpty() ? QString() : m_folder + kFileName; }

    // Nothing waits (the file is missing or empty); one look at the file, no reading.
    bool isEmpty() const;
    HistoryResult append(const RunRecord& run, const QString& why);
    HistoryResult read(Waiting& waiting) const;
    // Drops the runs that drop() picks (handed over, or erased), keeping every other one, those
    // appended meanwhile too.
    HistoryResult remove(const std::function<bool(const RunRecord&)>& drop);

    static QByteArray lineOf(const RunRecord& run, const QString& why);
    // The run of a line, false for a line that is damaged or cut short.
    static bool runOf(const QByteArray& line, RunRecord& run, QString& why);

private:
    HistoryResult readLocked(Waiting& waiting, QByteArray* bytes) const;

    QString m_folder;
};
