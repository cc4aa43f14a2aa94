#include "app/AppState.h"
#include "app/DataFolder.h"
#include "app/Startup.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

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
    void userFolderWithoutHome();
    void unwritableFolderSaysWhetherPracticeCanGoOn_data();
    void unwritableFolderSaysWhetherPracticeCanGoOn();
};

namespace {
const QByteArray kSeeded = "[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n";
} // namespace

void tst_Startup::folderGetsOneSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain folder") << QStringLiteral("/opt/kibarin") << QStringLiteral("/opt/kibarin/");
    QTest::newRow("already ends in a separator")
        << QStringLiteral("/opt/kibarin/") << QStringLiteral("/opt/kibarin/");
    QTest::newRow("root folder") << QStringLiteral("/") << QStringLiteral("/");
}

void tst_Startup::folderGetsOneSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(Startup::folderWithSeparator(folder), expected);
}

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
    QTest::newRow("given with a separator")
        << QStringList{QStringLiteral("opt/bin"), QStringLiteral("opt/share/kibarin/assets")}
        << QStringLiteral("opt/bin/") << QStringLiteral("opt/share/kibarin/");
    QTest::newRow("files beside win over a share folder")
        << QStringList{QStringLiteral("p/bin/assets"), QStringLiteral("p/share/kibarin/assets")}
        << QStringLiteral("p/bin") << QStringLiteral("p/bin/");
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
    QVERIFY(QFile::exists(path));
    AppState state;
    SettingsStore settings;

    Startup::run(state, settings, dir.path());

    QCOMPARE(TestSupport::readFile(path), content);
}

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
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

void tst_Startup::startClearsWhatKilledWritersLeft()
{
    // A write killed half way leaves its temporary copy; the next start takes it away, the file
    // itself stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kibarin.ini"));
    TestSupport::writeFile(path, kSeeded);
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
    state.ElapsedSeconds = 17;
    state.AfterSignIn = 2;
    state.ScoreView = 4;
    SettingsStore settings;

    Startup::run(state, settings, dir.path());

    QCOMPARE(state.ElapsedSeconds, 0);
    QCOMPARE(state.AfterSignIn, int16_t{0});
    QCOMPARE(state.ScoreView, int16_t{0});
}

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
    QTest::newRow("program folder without write permission: the user's folder, for the superuser too")
        << "readonly"
        << ""
        << "user/kibarin"
        << "user/kibarin" << true;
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
    QTest::newRow("nothing can be written") << "file/program"
                                            << ""
                                            << "file/kibarin"
                                            << "file/kibarin" << false;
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
    TestSupport::writeFile(dir.filePath(QStringLiteral("file")), "not a folder");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("readonly")));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("readonly")),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    const auto inside = [&dir](const QString& path) {
        return path.startsWith(u'/') ? path : dir.filePath(path);
    };
    AppState state;
    state.DataDirChosen = chosen.isEmpty() ? QString() : inside(chosen);
    SettingsStore settings;

    const Startup::Report report = Startup::run(state, settings, inside(program), inside(user));

    const QString dataDir = inside(expected) + u'/';
    QCOMPARE(state.AppDir, inside(program) + u'/');
    QCOMPARE(state.DataDir, dataDir);
    QCOMPARE(state.SettingsPath, dataDir + QStringLiteral("kibarin.ini"));
    QCOMPARE(settings.path(), state.SettingsPath);
    if (writable) {
        QVERIFY(report.dataFolderProblem.isEmpty());
        QCOMPARE(TestSupport::readFile(state.SettingsPath), kSeeded);
        // A folder made for the data is its owner's alone; an existing one keeps what it had.
        if (expected != QLatin1String("program"))
            QCOMPARE(QFile::permissions(inside(expected)) & 0x0077, QFileDevice::Permissions());
    } else {
        QVERIFY(report.dataFolderProblem.contains(QDir::toNativeSeparators(inside(expected))));
        QVERIFY(report.dataFolderProblem.contains(QStringLiteral("フォルダーではありません")));
        QVERIFY(!QFile::exists(state.SettingsPath));
    }
    // The user's folder is only made when it is the one used.
    QCOMPARE(QFileInfo::exists(inside(user)), writable && expected == user);
}

void tst_Startup::chosenFolder()
{
    qunsetenv(DataFolder::kEnvironmentVariable);
    QCOMPARE(DataFolder::chosen(QString()), QString());
    QCOMPARE(DataFolder::chosen(QStringLiteral("/srv/class")), QStringLiteral("/srv/class"));
    qputenv(DataFolder::kEnvironmentVariable, "/srv/environment");
    QCOMPARE(DataFolder::chosen(QString()), QStringLiteral("/srv/environment"));
    // The command line wins over the environment.
    QCOMPARE(DataFolder::chosen(QStringLiteral("/srv/class")), QStringLiteral("/srv/class"));
    qunsetenv(DataFolder::kEnvironmentVariable);
}

void tst_Startup::userFolderWithoutHome()
{
    // Started with an emptied environment (env -i, a service): no HOME, no XDG_DATA_HOME.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString folder = DataFolder::userFolder();
    qputenv("HOME", home);
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);

    const passwd* account = ::getpwuid(::getuid());
    QVERIFY(account && account->pw_dir);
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
    QTest::newRow("an empty user list") << QByteArray(" \r\n\r\n") << false;
}

void tst_Startup::unwritableFolderSaysWhetherPracticeCanGoOn()
{
    QFETCH(QByteArray, userList);
    QFETCH(bool, canPractise);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    if (userList != "<none>")
        TestSupport::writeFile(data + QStringLiteral("/kbr.dat"), userList);
    // Marked read-only: not written even by the superuser.
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    AppState state;
    state.DataDirChosen = data;
    SettingsStore settings;

    const Startup::Report report = Startup::run(state, settings, dir.filePath(QStringLiteral("program")));
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(report.dataFolderProblem.contains(QStringLiteral("書き込めません")));
    QCOMPARE(report.dataFolderProblem.contains(QStringLiteral("このまま練習できますが")), canPractise);
    QCOMPARE(report.dataFolderProblem.contains(QStringLiteral("このままでは練習できません")), !canPractise);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
