#pragma once

#include "settings/FileDescriptor.h"
#include "settings/FileProblem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class IniDocument;

enum class WriteResult
{
    Written,
    Failed
};

struct SettingWrite
{
    QString section;
    QString key;
    QString value;
};

// A settings file larger than this is not read (every read gives its default) and not written
// (every write fails and leaves it alone, saying so). Ten thousand registered users take about
// 11 MB, so the limit holds some 450,000; every read and write costs time in proportion to the
// file's size.
inline constexpr qsizetype kSettingsFileLimit = 512 * 1024 * 1024;

// A read gives at most this many characters of a value.
inline constexpr qsizetype kSettingValueLimit = 254;

// The number in a user's total: blanks before it are skipped, then an optional sign and the
// decimal digits up to the first other character ("12abc" is 12, "abc" and "" are 0). A number
// beyond 32 bits is clamped to the nearest 32-bit value. Only a missing key gives -1, through the
// default "-1" that ReadUserNumber passes.
int32_t userNumber(const QString& text);

// One parsed copy of the settings file, for reads that belong together (a run's record lines,
// the score table): one pass over the file serves them all. Answers exactly as ReadSetting would.
class SettingsSnapshot
{
public:
    SettingsSnapshot();
    explicit SettingsSnapshot(QByteArray fileBytes);
    // The file as read from path: its problem kept, a file saved as UTF-16 read in its own encoding.
    static SettingsSnapshot of(const QString& path, qsizetype limit = kSettingsFileLimit);
    ~SettingsSnapshot();
    SettingsSnapshot(SettingsSnapshot&&) noexcept;
    SettingsSnapshot& operator=(SettingsSnapshot&&) noexcept;

    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value as a number, -1 when the key is missing (the registration check relies on it).
    int32_t ReadUserNumber(const QString& user, const QString& key) const;

    // Why the file was not read, or why it must not be written (saved as UTF-16); none for a
    // file read in code page 932 or a missing one.
    const FileProblem& problem() const { return m_problem; }
    bool exists() const { return m_exists; }

private:
    friend class SettingsStore;
    std::unique_ptr<IniDocument> m_document;
    FileProblem m_problem;
    bool m_exists = false;
};

// The settings file kibarin.ini (code page 932, CR LF). Every read asks the file; every write is
// all or nothing: the file on disk is either the old one or the new one, never a mix.
//
// A file that begins with a UTF-16 byte-order mark (saved as "Unicode" by an editor) is read in
// that encoding but never written: code page 932 bytes added to it would leave it in two.
//
// Several copies of the program may share the file (a user who starts it twice, a class's shared
// folder). Every write, and every change that reads before it writes, holds an exclusive lock on
// the file kibarin.lock beside the settings file, so no copy writes over what another has just
// written. The lock is not taken on kibarin.ini itself: each write puts a new file at that path.
// Reads need no lock, since a reader always finds a whole file.
//
// The lock is the system's lock on an open file (flock), so it ends with the process that held
// it, however that process ended: no lock is ever left behind, and taking it costs no disk write.
// A copy waits while another writes, which takes milliseconds; only a copy that is stopped (not
// ended) in the middle of a write would keep the others waiting. kibarin.lock stays in the
// folder, empty; deleting it while no copy runs is harmless. It is opened for writing, since on
// NFS an exclusive lock needs that (read-only only where another account's older lock file leaves
// no choice). On a network
// file system the system passes the lock on to the server's locking (NFS), so copies on different
// computers exclude each other too; a computer that crashes holding it frees it when the server
// drops its lease. Where the file system offers no locking at all, the program writes unlocked,
// as a single copy always may.
//
// A section or key name that code page 932 cannot hold is never found on reading and fails on
// writing. So does any text that would change the file's structure when written: a line end in a
// name or value, "]" in a section name, "=" in a key, a key beginning with "[" or ";".
class SettingsStore
{
public:
    // Holds the lock while it lives. The store's own writes inside it do not take the lock again,
    // so a read, a decision and a write can be one step that no other copy comes between.
    class Lock
    {
    public:
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&&) = delete;
        ~Lock();
        // False when the lock could not be had; writing then fails, and problem() says why: the
        // folder cannot be written, or the lock itself failed (a network file system without locks).
        bool held() const { return m_store != nullptr; }
        const FileProblem& problem() const { return m_problem; }

    private:
        friend class SettingsStore;
        explicit Lock(SettingsStore* store, FileProblem problem = {})
            : m_store(store), m_problem(std::move(problem))
        {}
        SettingsStore* m_store;
        FileProblem m_problem;
    };

    explicit SettingsStore(QString path = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Also clears away what writers killed during a write left beside the file, and beside the
    // other files of its folder that are replaced whole (the registered words' list).
    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    // Below kSettingsFileLimit only in tests, which cannot afford files of that size.
    void setSizeLimit(qsizetype limit) { m_sizeLimit = limit; }
    // kibarin.lock in the settings file's folder.
    QString lockPath() const;

    [[nodiscard]] Lock lock();

    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const;
    int32_t ReadUserNumber(const QString& user, const QString& key) const;
    SettingsSnapshot snapshot() const;
    // What snapshot().problem() would say, without reading the whole file: its size, its kind and
    // its first bytes are enough (the start-up asks, with files of any size).
    FileProblem fileProblem() const;

    // Callers do not look at the result (a failed write goes unnoticed by the user); tests do.
    WriteResult WriteSetting(const QString& section, const QString& key, const QString& value);
    // Several writes applied in order as one all-or-nothing replacement of the file; the
    // resulting file is the same as after the single writes one by one. Writes that leave every
    // byte as it was do not touch the file.
    WriteResult WriteSettings(const QList<SettingWrite>& writes);
    // The same, saying why it failed.
    FileProblem apply(const QList<SettingWrite>& writes);
    // The same onto the file as read by snapshot() while the caller has held lock() since: a read,
    // a decision and a write that read the file once.
    FileProblem apply(const QList<SettingWrite>& writes, const SettingsSnapshot& readUnderLock);

    // Puts the file back as the snapshot (taken under the lock still held) found it: its bytes,
    // or no file when there was none.
    void restore(const SettingsSnapshot& readUnderLock);

    // The system section of a new file; only called when no file exists.
    WriteResult SeedSettingsFile();

private:
    void unlockOnce();

    QString m_path;
    qsizetype m_sizeLimit = kSettingsFileLimit;
    FileDescriptor m_lockFile;
    int m_lockDepth = 0;
};
