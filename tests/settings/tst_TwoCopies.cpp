#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"
#include "users/UserRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Two copies of the program writing the same data folder at once, as real processes.
class tst_TwoCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoCopiesLoseNothing();
    void lockOfACopyThatDiedIsTakenOver();
    void oneCopyLeavesOnlyItsFiles();
    void twoAccountsShareAClassFolder();

private:
    QProcess* startWriter(const QString& tag, int rounds, const QString& folder = {},
                          const QString& account = {}, bool withHistory = false);

    std::unique_ptr<QTemporaryDir> m_dir;
    AppState m_state;
    SettingsStore m_settings;
    std::vector<std::unique_ptr<QProcess>> m_writers;
    QString m_accountWriter; // the writer's copy that other accounts can run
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

// The writer for the data folder (the test's own by default), as the account when one is named.
QProcess* tst_TwoCopies::startWriter(const QString& tag, int rounds, const QString& folder,
                                     const QString& account, bool withHistory)
{
    auto& process = m_writers.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{folder.isEmpty() ? m_dir->path() : folder, tag, QString::number(rounds)};
    if (withHistory)
        arguments << QStringLiteral("history");
    if (account.isEmpty())
        process->start(QStringLiteral(KIBARIN_TWO_COPIES_WRITER), arguments);
    else {
        // The account may not enter the build folder (a clone in a private home), so it runs the
        // copy made where it can, from there.
        process->setWorkingDirectory(QFileInfo(m_accountWriter).path());
        process->start(QStringLiteral("runuser"),
                       QStringList{QStringLiteral("-u"), account, QStringLiteral("--"), m_accountWriter} +
                           arguments);
    }
    return process.get();
}

namespace {

// Runs an administration command; its output when it fails.
QString administer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll());
    return {};
}

// A class group and two pupils' accounts in it, made for one test and removed after it.
class ClassAccounts
{
public:
    ClassAccounts()
    {
        // Unique names, short enough for the system (32 characters at most).
        const QString tag = QString::number(QCoreApplication::applicationPid(), 36) +
                            QString::number(QRandomGenerator::global()->bounded(1 << 20), 36);
        group = QStringLiteral("kbcls") + tag;
        pupils = {QStringLiteral("kbpa") + tag, QStringLiteral("kbpb") + tag};
        problem = administer(QStringLiteral("groupadd"), {group});
        if (!problem.isEmpty())
            return;
        m_groupMade = true;
        for (const QString& pupil : pupils) {
            // Each pupil has a group of its own as the primary one, as a school's accounts do: only
            // the class folder's setgid bit makes their files the class's.
            problem = administer(QStringLiteral("useradd"),
                                 {QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
                                  QStringLiteral("--groups"), group, QStringLiteral("--shell"),
                                  QStringLiteral("/usr/sbin/nologin"), pupil});
            if (!problem.isEmpty())
                return;
            m_made << pupil;
        }
    }
    ~ClassAccounts()
    {
        for (const QString& pupil : m_made)
            administer(QStringLiteral("userdel"), {pupil});
        if (m_groupMade)
            administer(QStringLiteral("groupdel"), {group});
    }
    ClassAccounts(const ClassAccounts&) = delete;
    ClassAccounts& operator=(const ClassAccounts&) = delete;

    QString group;
    QStringList pupils;
    QString problem; // why the accounts could not be made; empty when they were

private:
    QStringList m_made;
    bool m_groupMade = false;
};

} // namespace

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

void tst_TwoCopies::twoAccountsShareAClassFolder()
{
    // Two pupils' accounts of one class, the class's folder made by the teacher (group-writable,
    // setgid): both register and end runs at once, and every other account can go on writing
    // what the first one made.
    if (::geteuid() != 0)
        QFAIL("Two real accounts are needed: run the tests as root (./scripts/test runs this one through "
              "sudo for an ordinary user), so that they can be made with useradd and used through runuser.");
    const ClassAccounts accounts;
    QVERIFY2(accounts.problem.isEmpty(), qPrintable(accounts.problem));

    // The test's own temporary folder is root's alone; the class folder lies in one open to all.
    QTemporaryDir open(QDir::tempPath() + QStringLiteral("/kibarin-class-XXXXXX"));
    QVERIFY(open.isValid());
    const QByteArray top = QFile::encodeName(open.path());
    QCOMPARE(::chmod(top.constData(), 0755), 0);
    const QString classFolder = open.filePath(QStringLiteral("class"));
    QVERIFY(QDir().mkdir(classFolder));
    QVERIFY2(administer(QStringLiteral("chgrp"), {accounts.group, classFolder}).isEmpty(), "chgrp");
    QCOMPARE(::chmod(QFile::encodeName(classFolder).constData(), 02775), 0);
    // The writer as built may lie where the pupils cannot reach it: they run a copy of it here.
    m_accountWriter = open.filePath(QStringLiteral("kibarin_two_copies_writer"));
    QVERIFY(QFile::copy(QStringLiteral(KIBARIN_TWO_COPIES_WRITER), m_accountWriter));
    QCOMPARE(::chmod(QFile::encodeName(m_accountWriter).constData(), 0755), 0);
    // The data folder itself is made by the first pupil's copy.
    const QString data = classFolder + QStringLiteral("/kibarin");

    QProcess* seed = startWriter(QStringLiteral("seed"), 0, data, accounts.pupils[0]);
    QVERIFY(seed->waitForFinished(60000));
    QCOMPARE(seed->exitCode(), 0);

    constexpr int kRounds = 100;
    // The runs go to the history too.
    QProcess* first = startWriter(QStringLiteral("a"), kRounds, data, accounts.pupils[0], true);
    QProcess* second = startWriter(QStringLiteral("b"), kRounds, data, accounts.pupils[1], true);
    for (QProcess* writer : {first, second}) {
        QVERIFY(writer->waitForFinished(240000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }

    AppState state;
    state.DataDir = data + u'/';
    SettingsStore settings(state.DataDir + QStringLiteral("kibarin.ini"));
    UserRegistry registry(state, settings);
    const QStringList names = registry.ReadUserNames();
    QCOMPARE(names.size(), 2 * kRounds + 1);
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    const SettingsSnapshot file = settings.snapshot();
    for (const QString& name : names)
        QVERIFY2(file.ReadUserNumber(name, QStringLiteral("TOTAL_HIT")) != -1, qPrintable(name));
    QCOMPARE(file.ReadUserNumber(QStringLiteral("shared"), QStringLiteral("TOTAL_HIT")), 2 * kRounds);
    QCOMPARE(file.ReadUserNumber(QStringLiteral("shared"), QStringLiteral("TOTAL_USE")), 2 * kRounds);
    // Every run is in the history, or waits to be handed to it, and is there once handed over.
    HistoryStore history(state);
    QVERIFY(history.deliverPending());
    QCOMPARE(history.pendingRuns(), 0);
    QCOMPARE(history.runCount(QStringLiteral("shared")), qint64(2 * kRounds));

    // What the pupils made is the class's to write.
    struct stat classInfo
    {
    };
    QCOMPARE(::stat(QFile::encodeName(classFolder).constData(), &classInfo), 0);
    // Every file there (the settings, the list, the locks, the history and its journals) and the
    // folder itself.
    QStringList made =
        QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : {QStringLiteral("kibarin.ini"), QStringLiteral("kbr.dat"),
                                QStringLiteral("kibarin.lock"), HistoryStore::kFileName})
        QVERIFY2(made.contains(name), qPrintable(made.join(u' ')));
    made << QString();
    for (const QString& name : std::as_const(made)) {
        const QString path = name.isEmpty() ? data : data + u'/' + name;
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY2(info.st_gid == classInfo.st_gid, qPrintable(path));
        QVERIFY2((info.st_mode & 060) == 060, qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(tst_TwoCopies)
#include "tst_TwoCopies.moc"
