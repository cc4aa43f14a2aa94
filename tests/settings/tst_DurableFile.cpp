/*
 * Tests file replacement and appending against real files, links, locks and killed processes. Each
 * data row gets a new temporary folder from init(), and most tests end by listing that folder, so
 * a forgotten temporary file counts as a failure just as wrong contents do. A flock marks a
 * temporary file as still in use, which is how a leftover is told from one being written. Two
 * tests fork a child that writes until it is killed, and the parent reaps it before looking at the
 * folder.
 */
#include "settings/DurableFile.h"
#include "settings/SettingsStore.h"

#include "support/CoreSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Everything in the folder but the names given.
QStringList filesBesides(const QString& folder, const QStringList& expected)
{
    // Hidden entries must be listed because the temporary names begin with a dot. System adds
    // links whose target is missing.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A name that is not in the folder is simply skipped, so callers may list files that need not
    // exist.
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// Holds an exclusive flock on a file, as a writer that is still alive does on its temporary file.
class HeldLock
{
public:
    // An empty path cannot be opened, so the object then holds nothing and held() is false;
    // staleTemporariesGo uses this for its unlocked rows. Otherwise flock waits until the lock is
    // free.
    explicit HeldLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLock()
    {
        // Closing the only descriptor of this open file also releases its flock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Mode 0555 leaves reading and entering the folder allowed but takes away the permission to
// create, rename or remove names in it.
void makeReadOnly(const QString& path)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0555) == 0);
}

} // namespace

class tst_DurableFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void staleTemporariesGo_data();
    void staleTemporariesGo();
    void killedWritersLeaveNothingBehind();
    void aLongWriteEndedHalfWayLeavesNoTemporary();
    void linksAreFollowedToTheirEnd_data();
    void linksAreFollowedToTheirEnd();
    void readOnlyFolderStopsNewFiles_data();
    void readOnlyFolderStopsNewFiles();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Optional so that init() can make a new folder and cleanup() can remove it for every data
    // row, while the test object itself lives on.
    std::optional<QTemporaryDir> m_dir;
};

void tst_DurableFile::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void tst_DurableFile::cleanup()
{
    // A folder made read-only must still be removable.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    m_dir.reset();
}

// A temporary is named after its file: a dot, the file name, ".new-" and a run of lowercase
// letters and digits. The rows vary one part at a time. A write clears leftovers of its own file
// only, while opening the store also clears those of ttango.dat.
void tst_DurableFile::staleTemporariesGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("onOpening"); // the store is opened instead of written
    QTest::addColumn<bool>("removed");
    const QString stale = QStringLiteral(".kibarin.ini.new-3f9kz0a1");
    QTest::newRow("left by a dead writer, at a write") << stale << false << false << true;
    QTest::newRow("left by a dead writer, at opening") << stale << false << true << true;
    QTest::newRow("still being written, at a write") << stale << true << false << false;
    QTest::newRow("still being written, at opening") << stale << true << true << false;
    QTest::newRow("another file's temporary, at a write")
        << QStringLiteral(".kbr.dat.new-3f9kz0a1") << false << false << false;
    const QString words = QStringLiteral(".ttango.dat.new-0k2m9q");
    QTest::newRow("the registered words', left by a dead writer, at opening")
        << words << false << true << true;
    QTest::newRow("the registered words', still being written, at opening") << words << true << true << false;
    QTest::newRow("not a name of ours: capitals")
        << QStringLiteral(".kibarin.ini.new-3F9KZ") << false << false << false;
    QTest::newRow("not a name of ours: no number")
        << QStringLiteral(".kibarin.ini.new-") << false << false << false;
    QTest::newRow("not a name of ours: not hidden")
        << QStringLiteral("kibarin.ini.new-3f9kz0a1") << false << false << false;
    QTest::newRow("not a name of ours: more after it")
        << QStringLiteral(".kibarin.ini.new-3f9kz0a1.bak") << false << false << false;
}

void tst_DurableFile::staleTemporariesGo()
{
    QFETCH(QString, name);
    QFETCH(bool, locked);
    QFETCH(bool, onOpening);
    QFETCH(bool, removed);
    const QString settings = path(QStringLiteral("kibarin.ini"));
    writeFile(settings, "[s]\r\nk=1\r\n");
    writeFile(path(name), "half a file");
    // Held until the test returns, thus during the write or opening below. A flock belongs to the
    // open file, not to the process, so it also blocks a second open made by this same process.
    const HeldLock lock(locked ? path(name) : QString());
    QCOMPARE(lock.held(), locked);

    if (onOpening) {
        SettingsStore store;
        // Setting the path is what opens the store here; nothing is written.
        store.setPath(settings);
    } else {
        QVERIFY(DurableFile::replace(settings, "[s]\r\nk=2\r\n"));
    }
    QCOMPARE(QFile::exists(path(name)), !removed);
    // Both known names are excluded, so this catches any further file that the write or the
    // opening itself left behind.
    QCOMPARE(filesBesides(m_dir->path(), {QStringLiteral("kibarin.ini"), name}), QStringList());
}

void tst_DurableFile::killedWritersLeaveNothingBehind()
{
    // Writers killed at random moments of their writes: whatever they leave, the next write clears
    // away, and the file is always one of the versions written whole.
    const QString settings = path(QStringLiteral("kibarin.ini"));
    // The length tells which version it is: seven bytes before the filler and two after it make
    // 2009 + n. For n = 27 the filler is 2027 times 'b', 2036 bytes in all. A file cut short or
    // mixed from two versions matches none.
    const auto version = [](int n) {
        return "[s]\r\nk=" + QByteArray(2000 + n, char('a' + n % 26)) + "\r\n";
    };
    QVERIFY(DurableFile::replace(settings, version(0)));
    // A fixed seed repeats the same waiting times in every run, though the scheduler still decides
    // where each kill lands.
    QRandomGenerator random(932);
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child never leaves this loop, so it cannot run on into the rest of the test; only
        // the kill ends it.
        if (child == 0) {
            for (int n = 1;; ++n)
                DurableFile::replace(settings, version(n % 50));
        }
        ::usleep(random.bounded(1000, 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child ensures that it is gone, and its locks with it, before the file is
        // read.
        QCOMPARE(::waitpid(child, &status, 0), child);
        const QByteArray now = readFile(settings);
        // Recovers n from the size and compares every byte: 2036 - 9 - 2000 gives 27 again.
        QCOMPARE(now, version((now.size() - 9 - 2000) % 50));
    }
    // This write has to clear away what the last killed child left, which the listing then
    // confirms.
    QVERIFY(DurableFile::replace(settings, version(7)));
    QCOMPARE(filesBesides(m_dir->path(), {QStringLiteral("kibarin.ini")}), QStringList());
    QCOMPARE(readFile(settings), version(7));
}

void tst_DurableFile::aLongWriteEndedHalfWayLeavesNoTemporary()
{
    // A large export, its program killed in the middle (no later write of the same file clears up
    // after it) or its writer giving up: no temporary file is left beside the old one.
    const QString exported = path(QStringLiteral("big.csv"));
    QVERIFY(DurableFile::replace(exported, "old\r\n"));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Writes rows without end, so the kill always lands in an unfinished write. The pause
        // after each row keeps the data to about 2000 rows, or 8 MB, in the 200 milliseconds
        // before the kill.
        DurableFile::replaceWith(exported, [](const DurableFile::Writer& write) {
            const QByteArray row(4096, 'r');
            for (;;) {
                write(row);
                ::usleep(100);
            }
            // Never reached, but it gives the lambda its bool return type.
            return true;
        });
        ::_exit(0);
    }
    ::usleep(200000);
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Looked at before anything else is written, so no later write can have done the clearing.
    QCOMPARE(filesBesides(m_dir->path(), {QStringLiteral("big.csv")}), QStringList());
    // Returning false gives the write up after 1 MiB has been handed over: replaceWith must report
    // failure and leave the old contents in place.
    QVERIFY(!DurableFile::replaceWith(exported, [](const DurableFile::Writer& write) {
        write(QByteArray(1 << 20, 'r'));
        return false; // cancelled
    }));
    QCOMPARE(filesBesides(m_dir->path(), {QStringLiteral("big.csv")}), QStringList());
    QCOMPARE(readFile(exported), QByteArray("old\r\n"));
}

void tst_DurableFile::linksAreFollowedToTheirEnd_data()
{
    // Links from kibarin.ini, each "name -> target" relative to the test folder.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target"); // the file that must get the bytes; empty when none may
    QTest::newRow("one link") << QStringList{u"kibarin.ini -> real/store.ini"_qs} << u"real/store.ini"_qs;
    QTest::newRow("a chain of two links")
        << QStringList{u"kibarin.ini -> mid.ini"_qs, u"mid.ini -> real/store.ini"_qs} << u"real/store.ini"_qs;
    // A relative target counts from the folder of the link itself, not from the start of the
    // chain: b.ini in links/a.ini means links/b.ini, and ../real leads back out of links.
    QTest::newRow("a chain through a folder of links")
        << QStringList{u"kibarin.ini -> links/a.ini"_qs, u"links/a.ini -> b.ini"_qs,
                       u"links/b.ini -> ../real/store.ini"_qs}
        << u"real/store.ini"_qs;
    QTest::newRow("a chain to a file not there yet")
        << QStringList{u"kibarin.ini -> mid.ini"_qs, u"mid.ini -> real/new.ini"_qs} << u"real/new.ini"_qs;
    // A loop has no end to write to, so the replacement must fail and leave both links as they
    // are.
    QTest::newRow("a loop") << QStringList{u"kibarin.ini -> mid.ini"_qs, u"mid.ini -> kibarin.ini"_qs}
                            << QString();
}

void tst_DurableFile::linksAreFollowedToTheirEnd()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkpath(u"real"_qs));
    QVERIFY(QDir(m_dir->path()).mkpath(u"links"_qs));
    writeFile(path(u"real/store.ini"_qs), "old");
    for (const QString& link : links) {
        const QStringList ends = link.split(u" -> "_qs);
        if (ends.size() == 2)
            QCOMPARE(::symlink(QFile::encodeName(ends[1]).constData(),
                               QFile::encodeName(path(ends[0])).constData()),
                     0);
    }

    // Success is expected exactly when the row names a target.
    QCOMPARE(DurableFile::replace(path(u"kibarin.ini"_qs), "new"), !target.isEmpty());
    // Every link is still a link, and only the file at the end changed.
    for (const QString& link : links) {
        const QString name = link.section(u" -> "_qs, 0, 0);
        if (link.contains(u" -> "_qs))
            QVERIFY2(QFileInfo(path(name)).isSymLink(), qPrintable(name));
    }
    if (!target.isEmpty())
        QCOMPARE(readFile(path(target)), QByteArray("new"));
    // In the rows that end at new.ini or in a loop, the existing store.ini must stay untouched.
    if (target != u"real/store.ini"_qs)
        QCOMPARE(readFile(path(u"real/store.ini"_qs)), QByteArray("old"));
    // The folder at the end of the chain is checked for leftovers; new.ini is allowed although
    // only one row creates it.
    QCOMPARE(filesBesides(path(u"real"_qs), {u"store.ini"_qs, u"new.ini"_qs}), QStringList());
}

void tst_DurableFile::readOnlyFolderStopsNewFiles_data()
{
    // A folder without write permission is respected as a file without it is, also by the
    // superuser: nothing that needs a new name in it is written.
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("written");
    QTest::newRow("replacing a file") << true << false << false;
    QTest::newRow("creating a file") << false << false << false;
    QTest::newRow("appending to a new file") << false << true << false;
    // Appending changes the file only, never the folder: the file's own permission decides.
    QTest::newRow("appending to a file") << true << true << true;
}

void tst_DurableFile::readOnlyFolderStopsNewFiles()
{
    QFETCH(bool, fileThere);
    QFETCH(bool, append);
    QFETCH(bool, written);
    const QString file = path(u"kbr.dat"_qs);
    if (fileThere)
        writeFile(file, "abcd\r\n");
    // Done after the file is written, since creating it in a read-only folder would fail.
    makeReadOnly(m_dir->path());
    const bool result =
        append ? DurableFile::append(file, "efgh\r\n") : DurableFile::replace(file, "efgh\r\n");
    QCOMPARE(result, written);
    // A file that was never there is expected to read as empty; the existence check below tells it
    // from an empty file that was created.
    const QByteArray expected = !fileThere ? QByteArray()
                                : written  ? QByteArray("abcd\r\nefgh\r\n")
                                           : "abcd\r\n";
    QCOMPARE(readFile(file), expected);
    QCOMPARE(QFile::exists(file), fileThere);
    QCOMPARE(filesBesides(m_dir->path(), {u"kbr.dat"_qs}), QStringList());
}

QTEST_GUILESS_MAIN(tst_DurableFile)
#include "tst_DurableFile.moc"
