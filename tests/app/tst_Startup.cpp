#include "app/AppState.h"
#include "app/Startup.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderGetsOneSeparator_data();
    void folderGetsOneSeparator();
    void firstStartSeedsTheFile_data();
    void firstStartSeedsTheFile();
    void existingFileIsLeftAlone_data();
    void existingFileIsLeftAlone();
    void secondStartChangesNothing();
    void countersStartAtZero();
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

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
