#include "app/AppState.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"
#include "users/UserRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Two copies of the program writing the same data folder at once, as real processes.
class tst_TwoCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoCopiesLoseNothing();
    void lockOfACopyThatDiedIsTakenOver();
    void oneCopyLeavesOnlyItsFiles();

private:
    QProcess* startWriter(const QString& tag, int rounds);

    std::unique_ptr<QTemporaryDir> m_dir;
    AppState m_state;
    SettingsStore m_settings;
    std::vector<std::unique_ptr<QProcess>> m_writers;
};

void tst_TwoCopies::init()
{
    m_writers.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = AppState{};
    m_state.AppDir = m_dir->path() + u'/';
    m_state.DataDir = m_state.AppDir;
    m_state.SettingsPath = m_state.DataDir + QStringLiteral("kibarin.ini");
    m_settings.setPath(m_state.SettingsPath);
    QCOMPARE(m_settings.SeedSettingsFile(), WriteResult::Written);
}

QProcess* tst_TwoCopies::startWriter(const QString& tag, int rounds)
{
    auto& process = m_writers.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(KIBARIN_TWO_COPIES_WRITER), {m_dir->path(), tag, QString::number(rounds)});
    return process.get();
}

void tst_TwoCopies::twoCopiesLoseNothing()
{
    constexpr int kRounds = 500;
    UserRegistry registry(m_state, m_settings);
    m_state.CurrentUser = QStringLiteral("shared");
    QVERIFY(registry.RegisterCurrentUser().ok());

    QProcess* first = startWriter(QStringLiteral("a"), kRounds);
    QProcess* second = startWriter(QStringLiteral("b"), kRounds);
    for (QProcess* writer : {first, second}) {
        QVERIFY(writer->waitForFinished(240000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }

    // Every name listed once, and every listed name registered.
    QStringList expected{QStringLiteral("shared")};
    for (int round = 0; round < kRounds; ++round)
        expected << QStringLiteral("a-%1").arg(round) << QStringLiteral("b-%1").arg(round);
    const QStringList names = registry.ReadUserNames();
    QCOMPARE(names.size(), expected.size());
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
    const SettingsSnapshot file = m_settings.snapshot();
    for (const QString& name : names)
        QVERIFY2(file.ReadUserNumber(name, QStringLiteral("TOTAL_HIT")) != -1, qPrintable(name));

    // Each run of either copy added to the shared user's totals.
    QCOMPARE(file.ReadUserNumber(QStringLiteral("shared"), QStringLiteral("TOTAL_HIT")), 2 * kRounds);
    QCOMPARE(file.ReadUserNumber(QStringLiteral("shared"), QStringLiteral("TOTAL_USE")), 2 * kRounds);
}

void tst_TwoCopies::lockOfACopyThatDiedIsTakenOver()
{
    QProcess* holder = startWriter(QStringLiteral("hold"), 0);
    QVERIFY(holder->waitForReadyRead(20000));
    QCOMPARE(holder->readAllStandardOutput().trimmed(), QByteArray("held"));
    holder->kill();
    QVERIFY(holder->waitForFinished(20000));

    // Another copy, started after it: a lock that outlived its copy would keep it waiting.
    QProcess* after = startWriter(QStringLiteral("after"), 1);
    QVERIFY(after->waitForFinished(20000));
    QCOMPARE(after->exitCode(), 0);
    UserRegistry registry(m_state, m_settings);
    QCOMPARE(registry.ReadUserNames(), QStringList{QStringLiteral("after-0")});
}

void tst_TwoCopies::oneCopyLeavesOnlyItsFiles()
{
    UserRegistry registry(m_state, m_settings);
    m_state.CurrentUser = QStringLiteral("abcd");
    QVERIFY(registry.RegisterCurrentUser().ok());
    QCOMPARE(
        m_settings.WriteSetting(QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT"), QStringLiteral("5")),
        WriteResult::Written);
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(files, (QStringList{QStringLiteral("kbr.dat"), QStringLiteral("kibarin.ini"),
                                 QStringLiteral("kibarin.lock")}));
    QCOMPARE(QFileInfo(m_settings.lockPath()).size(), 0);
}

QTEST_GUILESS_MAIN(tst_TwoCopies)
#include "tst_TwoCopies.moc"
