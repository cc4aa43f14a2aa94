/*
 * Checks program start against real files: where the program files and the data are looked for,
 * what is written to kibarin.ini, and which problems are handed back as text. Tests that call
 * Startup::run build a tree in a QTemporaryDir, pass a fresh AppState and SettingsStore, then
 * compare the paths left in the state, the bytes on disk and the fields of the returned Report.
 * The _data slots declare columns that their partners fetch by name, so name and type must agree
 * on both sides. The tests share one process, so those that change the environment or the umask do
 * it only around the call they examine.
 */
#include "app/AppState.h"
#include "app/DataFolder.h"
#include "app/NetworkFileSystem.h"
#include "app/Startup.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot with the suffix _data fills the table for the slot of the same name and is not run
// as a test of its own.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderGetsOneSeparator_data();
    void folderGetsOneSeparator();
    void programFilesBesideOrInShare_data();
    void programFilesBesideOrInShare();
    void firstStartSeedsTheFile_data();
    void firstStartSeedsTheFile();
    void existingFileIsLeftAlone_data();
    void existingFileIsLeftAlone();
    void secondStartChangesNothing();
    void startClearsWhatKilledWritersLeft();
    void countersStartAtZero();
    void dataFolder_data();
    void dataFolder();
    void chosenFolder();
    void chosenFolderInAGroupFolderIsTheGroups();
    void networkFileSystemNames_data();
    void networkFileSystemNames();
    void networkFolderIsWarnedOf_data();
    void networkFolderIsWarnedOf();
    void unusableFilesAreToldAtStart_data();
    void unusableFilesAreToldAtStart();
    void userFolderWithoutHome();
    void unwritableFolderSaysWhetherPracticeCanGoOn_data();
    void unwritableFolderSaysWhetherPracticeCanGoOn();
};

namespace {
// Compared byte for byte, so the CRLF line ends, the order of the sections and the empty NAME
// value are all part of what is expected. It also serves as the content of a sound existing file
// in the tests that need one.
const QByteArray kSeeded = "[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n";
} // namespace

void tst_Startup::folderGetsOneSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain folder") << QStringLiteral("/opt/kibarin") << QStringLiteral("/opt/kibarin/");
    QTest::newRow("already ends in a separator")
        << QStringLiteral("/opt/kibarin/") << QStringLiteral("/opt/kibarin/");
    // The root is itself a separator, so adding one blindly would give "//".
    QTest::newRow("root folder") << QStringLiteral("/") << QStringLiteral("/");
}

void tst_Startup::folderGetsOneSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(Startup::folderWithSeparator(folder), expected);
}

// What marks a folder as holding the program's files is its "assets" subfolder: the rows differ in
// where that lies, and the expected path is always the folder around it, or the executable's own
// folder when there is none.
void tst_Startup::programFilesBesideOrInShare_data()
{
    // Folders made under a temporary root; the executable lies in "exe".
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build folder: the files beside the executable")
        << QStringList{QStringLiteral("build/kibarin/assets")} << QStringLiteral("build/kibarin")
        << QStringLiteral("build/kibarin/");
    QTest::newRow("installed: bin beside share/kibarin")
        << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/kibarin/assets")}
        << QStringLiteral("usr/bin") << QStringLiteral("usr/share/kibarin/");
    // The trailing separator must not be taken for a further path level: from "opt/bin/" the share
    // folder is still looked for under "opt", not under "opt/bin".
    QTest::newRow("given with a separator")
        << QStringList{QStringLiteral("opt/bin"), QStringLiteral("opt/share/kibarin/assets")}
        << QStringLiteral("opt/bin/") << QStringLiteral("opt/share/kibarin/");
    QTest::newRow("files beside win over a share folder")
        << QStringList{QStringLiteral("p/bin/assets"), QStringLiteral("p/share/kibarin/assets")}
        << QStringLiteral("p/bin") << QStringLiteral("p/bin/");
    // Here share/kibarin exists but has no "assets" in it, so existence of the folder alone must
    // not be enough.
    QTest::newRow("a share folder without the pictures is not the program's")
        << QStringList{QStringLiteral("q/bin"), QStringLiteral("q/share/kibarin")} << QStringLiteral("q/bin")
        << QStringLiteral("q/bin/");
    QTest::newRow("nowhere: the executable's folder")
        << QStringList{QStringLiteral("r/bin")} << QStringLiteral("r/bin") << QStringLiteral("r/bin/");
}

void tst_Startup::programFilesBesideOrInShare()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // mkpath makes the parents as well, so "build/kibarin/assets" also provides the executable's
    // folder "build/kibarin".
    for (const QString& folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    const QString base = root.path() + u'/';
    QCOMPARE(Startup::programFilesFolder(base + executable), base + expected);
}

void tst_Startup::firstStartSeedsTheFile_data()
{
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("folder without separator") << false;
    QTest::newRow("folder with separator") << true;
}

// Both spellings of the folder must lead to the same strings. With /tmp/x and with /tmp/x/ the
// state has to hold /tmp/x/ and /tmp/x/kibarin.ini; a doubled separator would open the same file
// but fail the comparison.
void tst_Startup::firstStartSeedsTheFile()
{
    QFETCH(bool, trailingSeparator);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + (trailingSeparator ? QStringLiteral("/") : QString());
    AppState state;
    SettingsStore settings;

    Startup::run(state, settings, folder);

    const QString expectedPath = dir.path() + QStringLiteral("/kibarin.ini");
    QCOMPARE(state.AppDir, dir.path() + QStringLiteral("/"));
    QCOMPARE(state.SettingsPath, expectedPath);
    QCOMPARE(settings.path(), expectedPath);
    QCOMPARE(state.CrLf, QStringLiteral("\r\n"));
    QCOMPARE(TestSupport::readFile(expectedPath), kSeeded);
}

// Whether the file exists decides about seeding, not what it contains: even an empty file, or one
// that lacks [KB_SYSTEM], has to come through a start unchanged.
void tst_Startup::existingFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file gets no system section") << QByteArray();
    QTest::newRow("file of a registered user") << QByteArray("[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\n[abcd]\r\n"
                                                             "TOTAL_HIT=12\r\nTOTAL_USE=3\r\n");
    QTest::newRow("file without system section") << QByteArray("[abcd]\r\nTOTAL_HIT=0\r\n");
}

void tst_Startup::existingFileIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kibarin.ini"));
    TestSupport::writeFile(path, content);
    // Guards the empty row: had the helper made no file for empty content, the start would rightly
    // seed one, and the failure below would point at the wrong place.
    QVERIFY(QFile::exists(path));
    AppState state;
    SettingsStore settings;

    Startup::run(state, settings, dir.path());

    QCOMPARE(TestSupport::readFile(path), content);
}

// Uses a new state and a new store for the second start, so that nothing remembered in memory can
// keep it from writing; only the file on disk tells it that seeding is done.
void tst_Startup::secondStartChangesNothing()
{
    QTemporaryDir dir;
    AppState first;
    SettingsStore firstSettings;
    Startup::run(first, firstSettings, dir.path());
    const QString path = dir.filePath(QStringLiteral("kibarin.ini"));
    const QDateTime written = QFileInfo(path).lastModified();

    AppState second;
    SettingsStore secondSettings;
    Startup::run(second, secondSettings, dir.path());

    QCOMPARE(TestSupport::readFile(path), kSeeded);
    // Equal bytes alone would also result from rewriting the file with the same content; the
    // unchanged modification time is what shows that it was not written again.
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

void tst_Startup::startClearsWhatKilledWritersLeft()
{
    // A write killed half way leaves its temporary copy; the next start takes it away, the file
    // itself stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kibarin.ini"));
    TestSupport::writeFile(path, kSeeded);
    // The name is a dot, the name of the target file, ".new-" and a suffix. Its content breaks off
    // in the middle of a key, so if it were moved over the settings file instead of being removed,
    // the last comparison would fail.
    const QString stray = dir.filePath(QStringLiteral(".kibarin.ini.new-1x2y3z"));
    TestSupport::writeFile(stray, "[KB_SYSTEM]\r\nNOW_");

    AppState state;
    SettingsStore settings;
    Startup::run(state, settings, dir.path());

    QVERIFY(!QFileInfo::exists(stray));
    QCOMPARE(TestSupport::readFile(path), kSeeded);
}

void tst_Startup::countersStartAtZero()
{
    QTemporaryDir dir;
    AppState state;
    // Values other than zero are set first; with a fresh state the test could not tell a reset
    // from a default.
    state.ElapsedSeconds = 17;
    state.AfterSignIn = 2;
    state.ScoreView = 4;
    SettingsStore settings;

    Startup::run(state, settings, dir.path());

    QCOMPARE(state.ElapsedSeconds, 0);
    // QCOMPARE wants the same type on both sides, hence int16_t{0} and not a plain 0.
    QCOMPARE(state.AfterSignIn, int16_t{0});
    QCOMPARE(state.ScoreView, int16_t{0});
}

// The order of preference the rows pin down: a chosen folder, then the program folder if it may
// hold data, then the user's folder. Relative entries are placed inside the temporary folder by
// the test; "/proc" is absolute and used as it stands.
void tst_Startup::dataFolder_data()
{
    // Folders inside the temporary folder; "file/" is a path under a plain file, which nobody,
    // the superuser included, can create anything in.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("writable");
    QTest::newRow("program folder that can be written keeps the data") << "program"
                                                                       << ""
                                                                       << "user/kibarin"
                                                                       << "program" << true;
    QTest::newRow("program folder that cannot be written: the user's folder, made for it")
        << "file/program"
        << ""
        << "user/share/kibarin"
        << "user/share/kibarin" << true;
    // The superuser can write here in spite of the missing permission, so a trial write would
    // succeed for that account. The row holds for every account only if the permission bits
    // themselves count.
    QTest::newRow("program folder without write permission: the user's folder, for the superuser too")
        << "readonly"
        << ""
        << "user/kibarin"
        << "user/kibarin" << true;
    // The test makes this folder as writable as "program", which does keep its data. Only its
    // place under share tells the two apart.
    QTest::newRow("an installed program's shared folder keeps no data, even when it can be written")
        << "usr/share/kibarin"
        << ""
        << "user/kibarin"
        << "user/kibarin" << true;
    QTest::newRow("a folder of the system that cannot be written") << "/proc"
                                                                   << ""
                                                                   << "user/kibarin"
                                                                   << "user/kibarin" << true;
    QTest::newRow("chosen folder comes first and is made for it") << "program"
                                                                  << "class/shared"
                                                                  << "user/kibarin"
                                                                  << "class/shared" << true;
    // When the last resort fails as well, its path is still the one put into the state, and the
    // report carries the problem.
    QTest::newRow("nothing can be written") << "file/program"
                                            << ""
                                            << "file/kibarin"
                                            << "file/kibarin" << false;
    // The program folder could be written here, yet it must not step in: data silently going
    // elsewhere than the chosen folder would be worse than a reported problem.
    QTest::newRow("chosen folder that cannot be written is kept") << "program"
                                                                  << "file/chosen"
                                                                  << "user/kibarin"
                                                                  << "file/chosen" << false;
}

void tst_Startup::dataFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, chosen);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("program")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("usr/share/kibarin")));
    // A plain file in the place of a folder: making or opening anything below "file/" fails
    // whatever the permissions are.
    TestSupport::writeFile(dir.filePath(QStringLiteral("file")), "not a folder");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("readonly")));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("readonly")),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    const auto inside = [&dir](const QString& path) {
        return path.startsWith(u'/') ? path : dir.filePath(path);
    };
    AppState state;
    // Without the check for an empty entry, the path would become the temporary folder itself, and
    // rows that choose nothing would run as if a folder had been chosen.
    state.DataDirChosen = chosen.isEmpty() ? QString() : inside(chosen);
    SettingsStore settings;

    const Startup::Report report = Startup::run(state, settings, inside(program), inside(user));

    const QString dataDir = inside(expected) + u'/';
    // The program folder stays the one passed in, even when the data goes elsewhere; AppDir and
    // DataDir agree only in the row where the program folder keeps the data.
    QCOMPARE(state.AppDir, inside(program) + u'/');
    QCOMPARE(state.DataDir, dataDir);
    QCOMPARE(state.SettingsPath, dataDir + QStringLiteral("kibarin.ini"));
    QCOMPARE(settings.path(), state.SettingsPath);
    // In Qt's permission flags 0x0070 is the group's part and 0x0007 that of others, so the mask
    // 0x0077 must leave nothing for a folder made by the start. "program" is left out because the
    // test itself made it, with whatever the umask allowed.
    if (writable) {
        QVERIFY(report.dataFolderProblem.isEmpty());
        QCOMPARE(TestSupport::readFile(state.SettingsPath), kSeeded);
        // A folder made for the data is its owner's alone (outside a group's folder); an existing
        // one keeps what it had.
        if (expected != QLatin1String("program"))
            QCOMPARE(QFile::permissions(inside(expected)) & 0x0077, QFileDevice::Permissions());
    } else {
        QVERIFY(report.dataFolderProblem.contains(QDir::toNativeSeparators(inside(expected))));
        // The rows that cannot be written both lie below the plain file, so the cause in the
        // message is that something is not a folder, not a missing permission.
        QVERIFY(report.dataFolderProblem.contains(QStringLiteral("フォルダーではありません")));
        QVERIFY(!QFile::exists(state.SettingsPath));
    }
    // The user's folder is only made when it is the one used.
    QCOMPARE(QFileInfo::exists(inside(user)), writable && expected == user);
}

void tst_Startup::chosenFolder()
{
    // The variable may be set in the environment the tests are started from, which would make the
    // first comparison fail.
    qunsetenv(DataFolder::kEnvironmentVariable);
    QCOMPARE(DataFolder::chosen(QString()), QString());
    QCOMPARE(DataFolder::chosen(QStringLiteral("/srv/class")), QStringLiteral("/srv/class"));
    qputenv(DataFolder::kEnvironmentVariable, "/srv/environment");
    QCOMPARE(DataFolder::chosen(QString()), QStringLiteral("/srv/environment"));
    // The command line wins over the environment.
    QCOMPARE(DataFolder::chosen(QStringLiteral("/srv/class")), QStringLiteral("/srv/class"));
    // Removed again so that later tests do not inherit it.
    qunsetenv(DataFolder::kEnvironmentVariable);
}

void tst_Startup::chosenFolderInAGroupFolderIsTheGroups()
{
    // The teacher's folder for the class: group-writable and setgid. What the first pupil's copy
    // makes in it, every other account of the group must be able to write.
    QTemporaryDir dir;
    const QString group = dir.filePath(QStringLiteral("class"));
    QVERIFY(QDir().mkdir(group));
    // Set by chmod after the folder is made, because the mode given to a new folder is cut down by
    // the umask; 02775 is setgid plus full access for owner and group.
    QCOMPARE(::chmod(QFile::encodeName(group).constData(), 02775), 0);
    // This mask takes group writing away from whatever is made: 0777 becomes 0755 and 0666 becomes
    // 0644. Group writing found afterwards must therefore have been granted on purpose. The old
    // mask comes back before the first check, since a failing check leaves the function at once.
    const mode_t oldMask = ::umask(022);
    AppState state;
    // Neither level exists yet, so the intermediate folder "kibarin" has to get the group's rights
    // as well as "data".
    state.DataDirChosen = group + QStringLiteral("/kibarin/data");
    SettingsStore settings;
    const Startup::Report report = Startup::run(state, settings, dir.filePath(QStringLiteral("program")),
                                                dir.filePath(QStringLiteral("user")));
    ::umask(oldMask);
    QVERIFY(report.dataFolderProblem.isEmpty());
    for (const QString& made :
         {group + QStringLiteral("/kibarin"), state.DataDirChosen, state.SettingsPath}) {
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &info), 0);
        // 060 is reading and writing for the group. Folders need more: S_IXGRP so that members can
        // enter, and S_ISGID so that what is made inside belongs to the same group.
        QVERIFY2((info.st_mode & 060) == 060, qPrintable(made));
        if (S_ISDIR(info.st_mode))
            QVERIFY2((info.st_mode & (S_ISGID | S_IXGRP)) == (S_ISGID | S_IXGRP), qPrintable(made));
    }
}

// The numbers are file system types as statfs reports them. They are kept in 64 bits because
// 0xFF534D42 and 0xFE534D42 exceed a signed 32-bit integer and would turn negative there.
void tst_Startup::networkFileSystemNames_data()
{
    QTest::addColumn<qint64>("magic");
    QTest::addColumn<QString>("fuseType");
    QTest::addColumn<QString>("name"); // empty: local
    QTest::newRow("NFS") << qint64(0x6969) << QString() << QStringLiteral("NFS");
    QTest::newRow("SMB") << qint64(0x517B) << QString() << QStringLiteral("SMB/CIFS");
    QTest::newRow("CIFS") << qint64(0xFF534D42) << QString() << QStringLiteral("SMB/CIFS");
    QTest::newRow("SMB2") << qint64(0xFE534D42) << QString() << QStringLiteral("SMB2/SMB3");
    // All FUSE file systems report the same number, so it cannot tell remote from local. The type
    // text decides: "fuse.sshfs" gives "sshfs", while "fuseblk" with the same number gives an
    // empty name.
    QTest::newRow("sshfs through FUSE")
        << qint64(0x65735546) << QStringLiteral("fuse.sshfs") << QStringLiteral("sshfs");
    QTest::newRow("a local FUSE file system") << qint64(0x65735546) << QStringLiteral("fuseblk") << QString();
    QTest::newRow("ext4") << qint64(0xEF53) << QString() << QString();
    QTest::newRow("tmpfs") << qint64(0x01021994) << QString() << QString();
}

void tst_Startup::networkFileSystemNames()
{
    QFETCH(qint64, magic);
    QFETCH(QString, fuseType);
    QFETCH(QString, name);
    QCOMPARE(NetworkFileSystem::nameOf(magic, fuseType), name);
}

void tst_Startup::networkFolderIsWarnedOf_data()
{
    QTest::addColumn<QString>("fileSystem"); // what the probe says; empty: local
    QTest::newRow("local") << QString();
    QTest::newRow("NFS") << QStringLiteral("NFS");
    QTest::newRow("SMB") << QStringLiteral("SMB/CIFS");
}

void tst_Startup::networkFolderIsWarnedOf()
{
    QFETCH(QString, fileSystem);
    QTemporaryDir dir;
    AppState state;
    SettingsStore settings;
    QStringList asked;
    // Takes the place of the real probe, so no network mount is needed; it records each folder it
    // is asked about and answers with the row's file system.
    const NetworkFileSystem::Probe probe = [&](const QString& folder) {
        asked << folder;
        return fileSystem;
    };
    // The empty fourth argument leaves the user's folder out; the temporary folder can be written
    // and so holds the data itself.
    const Startup::Report report = Startup::run(state, settings, dir.path(), {}, probe);
    // The data folder is asked about, and once.
    QCOMPARE(asked, QStringList{state.DataDir});
    const QString& warning = report.networkFolderWarning;
    // An empty name stands for a local file system, which must give no warning at all.
    if (fileSystem.isEmpty()) {
        QVERIFY(warning.isEmpty());
        return;
    }
    // Names the file system, the folder and the safer choices; moves nothing.
    for (const QString& part :
         {fileSystem, QDir::toNativeSeparators(state.DataDir), QStringLiteral("サーバー"),
          QStringLiteral("--history-db"), QStringLiteral("--data-dir"), QStringLiteral("移すことはしません")})
        QVERIFY2(warning.contains(part), qPrintable(part));
    // The warning does not hold up the start: the settings file is still seeded in the network
    // folder.
    QCOMPARE(TestSupport::readFile(state.SettingsPath), kSeeded);
    // A folder the system says is local is not warned of.
    QCOMPARE(NetworkFileSystem::of(dir.path()), QString());
}

void tst_Startup::unusableFilesAreToldAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named"); // the file the warning names; empty: no warning
    QTest::addColumn<QString>("cause");
    QTest::newRow("all well") << ""
                              << ""
                              << "";
    QTest::newRow("settings file saved as UTF-16") << "utf-16"
                                                   << "kibarin.ini"
                                                   << "UTF-16";
    QTest::newRow("settings file read-only") << "read-only"
                                             << "kibarin.ini"
                                             << "読み取り専用";
    // The user list and the lock are reported through the same field as the settings file, which
    // is why each row says which name the warning must contain.
    QTest::newRow("the user list a pipe") << "fifo"
                                          << "kbr.dat"
                                          << "通常のファイルではありません";
    QTest::newRow("a folder where the lock should be") << "lock"
                                                       << "kibarin.lock"
                                                       << "ロック";
}

void tst_Startup::unusableFilesAreToldAtStart()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("kibarin.ini"));
    // The length is given because the text contains zero bytes; without it the array would end
    // after "[". The 12 bytes are the two of the byte order mark and five characters, "[K]" and
    // CRLF, of two bytes each.
    const QByteArray utf16 = QByteArray("\xFF\xFE[\0K\0]\0\r\0\n\0", 12);
    if (damage == QLatin1String("utf-16"))
        TestSupport::writeFile(settingsFile, utf16);
    if (damage == QLatin1String("read-only")) {
        TestSupport::writeFile(settingsFile, kSeeded);
        // Only the file is protected, the folder around it stays writable. The start could replace
        // the file by a new one, and the comparison at the end checks that it does not.
        QVERIFY(QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::ReadGroup));
    }
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a start
    // that simply opened the list would hang instead of reporting it.
    if (damage == QLatin1String("fifo"))
        QVERIFY(
            TestSupport::placeOddFile(dir.filePath(QStringLiteral("kbr.dat")), TestSupport::OddFile::Fifo));
    if (damage == QLatin1String("lock"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kibarin.lock")));
    // What the settings file must hold after the start: its earlier content if there was a file,
    // otherwise the seeded text. The pipe row thus also checks that a bad user list does not
    // prevent seeding.
    const QByteArray before = QFileInfo::exists(settingsFile) ? TestSupport::readFile(settingsFile) : kSeeded;

    AppState state;
    SettingsStore settings;
    const Startup::Report report = Startup::run(state, settings, dir.path());

    const QString& warning = report.settingsFileProblem;
    if (named.isEmpty())
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    else
        QVERIFY2(warning.contains(named) && warning.contains(cause), qPrintable(warning));
    // With a folder in the place of the lock, the test expects nothing about the settings file,
    // only the warning.
    if (damage != QLatin1String("lock"))
        QCOMPARE(TestSupport::readFile(state.SettingsPath), before);
}

void tst_Startup::userFolderWithoutHome()
{
    // Started with an emptied environment (env -i, a service): no HOME, no XDG_DATA_HOME.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so being set
    // has to be asked separately to put the old condition back.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    // The only call made with the emptied environment; the variables return before any check can
    // leave the function.
    const QString folder = DataFolder::userFolder();
    qputenv("HOME", home);
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);

    // Without HOME the account database is the remaining source for the home folder, so the
    // expected path is built from it.
    const passwd* account = ::getpwuid(::getuid());
    QVERIFY(account && account->pw_dir);
    // cleanPath matters for an account whose home is "/": joining gives "//.local/share/kibarin",
    // which must come out with a single leading slash.
    QCOMPARE(folder,
             QDir::cleanPath(QFile::decodeName(account->pw_dir) + QStringLiteral("/.local/share/kibarin")));
    QVERIFY2(!folder.startsWith(QStringLiteral("//")), qPrintable(folder));
}

void tst_Startup::unwritableFolderSaysWhetherPracticeCanGoOn_data()
{
    QTest::addColumn<QByteArray>("userList"); // "<none>" without a user list
    QTest::addColumn<bool>("canPractise");
    QTest::newRow("a user registered") << QByteArray("taro\r\n") << true;
    QTest::newRow("no user list") << QByteArray("<none>") << false;
    // The file has lines but no name in them, so a user list that merely exists or is not empty in
    // bytes must not count as a registered user.
    QTest::newRow("an empty user list") << QByteArray(" \r\n\r\n") << false;
}

void tst_Startup::unwritableFolderSaysWhetherPracticeCanGoOn()
{
    QFETCH(QByteArray, userList);
    QFETCH(bool, canPractise);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    // The list has to be written before the folder loses its write permission below.
    if (userList != "<none>")
        TestSupport::writeFile(data + QStringLiteral("/kbr.dat"), userList);
    // Marked read-only: not written even by the superuser.
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    AppState state;
    // Given as the chosen folder so that the start keeps to it and reports the problem, instead of
    // moving on to the user's folder.
    state.DataDirChosen = data;
    SettingsStore settings;

    const Startup::Report report = Startup::run(state, settings, dir.filePath(QStringLiteral("program")));
    // Write permission returns before the checks, because a failing check ends the function and
    // QTemporaryDir could then not remove the list from the protected folder.
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(report.dataFolderProblem.contains(QStringLiteral("書き込めません")));
    // Exactly one of the two sentences must appear: that practice can go on as things are, or that
    // it cannot. Testing both against the flag also catches a message with both or neither.
    QCOMPARE(report.dataFolderProblem.contains(QStringLiteral("このまま練習できますが")), canPractise);
    QCOMPARE(report.dataFolderProblem.contains(QStringLiteral("このままでは練習できません")), !canPractise);
}

// Starts with a QCoreApplication, so the tests run without a display. The moc output is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
