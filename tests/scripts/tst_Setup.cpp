/*
 * Runs the real setup script in a child bash whose PATH holds only a temporary folder, then judges
 * it by exit code, error output and a log of calls. FreshMachine fills that folder with stub
 * commands, run() starts the script, and calls() reads back the lines the stubs appended. Each
 * test builds a new FreshMachine, so the log starts out missing.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// scripts/setup on a machine where nothing is installed yet, with the system's commands replaced:
// dpkg-query finds no package, id says who runs it, apt-get and sudo only write down how they
// were called.
class tst_Setup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installs_data();
    void installs();
    void withoutRootOrSudoItSaysWhatToDo();
};

namespace {

// Expected for every purpose, and also named in the advice printed when nothing can be installed.
const QStringList kRunPackages{QStringLiteral("g++"), QStringLiteral("cmake"), QStringLiteral("qt6-base-dev"),
                               QStringLiteral("fonts-ipafont-gothic"),
                               QStringLiteral("qt6-translations-l10n")};
// Expected only for testing, or when no purpose is given; for running they must be absent.
const QStringList kTestTools{QStringLiteral("xauth"), QStringLiteral("xvfb"), QStringLiteral("clang-format")};

struct FreshMachine
{
    FreshMachine(int userId, bool withSudo)
    {
        bin = dir.filePath(QStringLiteral("bin"));
        log = dir.filePath(QStringLiteral("calls.log"));
        QDir().mkpath(bin);
        // The real env and grep are linked in because PATH leads nowhere else. Any other outside
        // command that the script looks up by name has to be a stub.
        for (const char* tool : {"env", "grep"})
            QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(tool)),
                        bin + u'/' + QString::fromLatin1(tool));
        script(QStringLiteral("dpkg-query"), QStringLiteral("exit 1"));
        script(QStringLiteral("id"), QStringLiteral("echo %1").arg(userId));
        // Logs the value of DEBIAN_FRONTEND that reached it, then its arguments. installs() finds
        // these lines by their start, which keeps them apart from the lines logged by sudo.
        script(QStringLiteral("apt-get"),
               QStringLiteral("echo \"apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*\" >> '%1'").arg(log));
        // Like the real one, it does not hand the caller's environment on.
        if (withSudo)
            script(QStringLiteral("sudo"),
                   QStringLiteral("echo \"sudo $*\" >> '%1'; exec /usr/bin/env -i PATH=\"$PATH\" \"$@\"")
                       .arg(log));
    }

    // Writes an executable stub into the folder. It returns void because QVERIFY leaves the
    // enclosing function with a plain return.
    void script(const QString& name, const QString& body) const
    {
        QFile file(bin + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/bash\n" + body.toUtf8() + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Runs scripts/setup with the purpose given (none: as when started on its own).
    int run(const QStringList& purpose)
    {
        QProcess process;
        QProcessEnvironment environment;
        // This environment starts out empty, so the script inherits nothing from the test run.
        // With PATH limited to the stub folder, the system's own apt-get and sudo cannot be found
        // by name.
        environment.insert(QStringLiteral("PATH"), bin);
        environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("dialog"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/bin/bash"), QStringList{qEnvironmentVariable("KIBARIN_SOURCE_DIR") +
                                                               QStringLiteral("/scripts/setup")} +
                                                       purpose);
        // A script that does not start or finish within 60 seconds gives -1, which differs from
        // both exit codes the tests expect.
        if (!process.waitForFinished(60000))
            return -1;
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    // One entry for each logged call, in order. Without a log file the list is empty, meaning that
    // neither apt-get nor sudo was called.
    QStringList calls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString bin;
    QString log;
    QString errors;
};

} // namespace

// The last row passes no purpose and expects the test tools, so a script started on its own
// installs the same as with "test".
void tst_Setup::installs_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QStringList>("purpose");
    QTest::addColumn<bool>("testTools");
    QTest::newRow("root, for running") << 0 << QStringList{QStringLiteral("run")} << false;
    QTest::newRow("root, for testing") << 0 << QStringList{QStringLiteral("test")} << true;
    QTest::newRow("a user with sudo, for running") << 1000 << QStringList{QStringLiteral("run")} << false;
    QTest::newRow("a user with sudo, started on its own") << 1000 << QStringList{} << true;
}

void tst_Setup::installs()
{
    QFETCH(int, userId);
    QFETCH(QStringList, purpose);
    QFETCH(bool, testTools);
    FreshMachine machine(userId, true);

    QCOMPARE(machine.run(purpose), 0);

    const QStringList calls = machine.calls();
    // Anchored at the line start so that only apt-get's own lines match, not the sudo line for the
    // same call. All packages must come in a single install call.
    const QStringList installs = calls.filter(QRegularExpression(QStringLiteral("^apt-get .* install ")));
    QCOMPARE(installs.size(), 1);
    const QStringList installed = installs.first().split(u' ');
    for (const QString& package : kRunPackages)
        QVERIFY2(installed.contains(package), qPrintable(package));
    for (const QString& package : kTestTools)
        QCOMPARE(installed.contains(package), testTools);
    // Root must not go through sudo although it is there. Any other user needs it once for each of
    // the two apt-get calls.
    QCOMPARE(calls.filter(QStringLiteral("sudo ")).size(), userId == 0 ? 0 : 2);
    // Both apt-get calls wait for a package lock another apt holds instead of failing at once.
    const QStringList aptCalls = calls.filter(QStringLiteral("apt-get DEBIAN_FRONTEND"));
    QCOMPARE(aptCalls.size(), 2);
    for (const QString& call : aptCalls)
        QVERIFY2(call.contains(QStringLiteral(" -o DPkg::Lock::Timeout=600 ")), qPrintable(call));
}

void tst_Setup::withoutRootOrSudoItSaysWhatToDo()
{
    // With no sudo stub and a user id other than 0, the script has no way to install. It must exit
    // with 1, call nothing, and print an install command naming the packages.
    FreshMachine machine(1000, false);

    QCOMPARE(machine.run({QStringLiteral("run")}), 1);

    QVERIFY(machine.calls().isEmpty());
    QVERIFY2(machine.errors.contains(QStringLiteral("apt-get install --no-install-recommends ")),
             qPrintable(machine.errors));
    for (const QString& package : kRunPackages)
        QVERIFY2(machine.errors.contains(package), qPrintable(package));
}

QTEST_GUILESS_MAIN(tst_Setup)
#include "tst_Setup.moc"
