#include "app/CommandLine.h"
#include "app/ProgramVersion.h"

#include "support/CoreSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// What --version prints: the version the build was configured with.
static const QString kVersionLine = u"Kibarin "_qs + ProgramVersion::kText + u'\n';

class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void historyAndClass_data();
    void historyAndClass();
    void displayProblem_data();
    void displayProblem();
    void programWithoutADisplay_data();
    void programWithoutADisplay();
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("run");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("nothing") << QStringList{} << true << 0 << u""_qs << u""_qs << u""_qs;
    QTest::newRow("--data-dir DIR") << QStringList{u"--data-dir"_qs, u"/srv/class"_qs} << true << 0 << u""_qs
                                    << u""_qs << u"/srv/class"_qs;
    QTest::newRow("--data-dir=DIR") << QStringList{u"--data-dir=rel/dir"_qs} << true << 0 << u""_qs << u""_qs
                                    << u"rel/dir"_qs;
    QTest::newRow("--help") << QStringList{u"--help"_qs} << false << 0 << u"--data-dir DIR"_qs << u""_qs
                            << u""_qs;
    QTest::newRow("-h") << QStringList{u"-h"_qs} << false << 0 << u"Usage: kibarin"_qs << u""_qs << u""_qs;
    QTest::newRow("--version") << QStringList{u"--version"_qs} << false << 0 << kVersionLine << u""_qs
                               << u""_qs;
    QTest::newRow("-v") << QStringList{u"-v"_qs} << false << 0 << kVersionLine << u""_qs << u""_qs;
    QTest::newRow("unknown option") << QStringList{u"--fullscreen"_qs} << false << 2 << u""_qs
                                    << u"kibarin: Unknown option 'fullscreen'.\nTry 'kibarin --help'.\n"_qs
                                    << u""_qs;
    QTest::newRow("an argument that is no option") << QStringList{u"words.dat"_qs} << false << 2 << u""_qs
                                                   << u"unexpected argument 'words.dat'"_qs << u""_qs;
    QTest::newRow("--data-dir without its folder") << QStringList{u"--data-dir"_qs} << false << 2 << u""_qs
                                                   << u"Missing value after '--data-dir'"_qs << u""_qs;
    QTest::newRow("--data-dir with an empty folder") << QStringList{u"--data-dir"_qs, u""_qs} << false << 2
                                                     << u""_qs << u"--data-dir needs a folder"_qs << u""_qs;
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, run);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, dataFolder);
    const CommandLine::Outcome outcome =
        CommandLine::parse(QStringList{QStringLiteral("kibarin")} + arguments);
    QCOMPARE(outcome.run, run);
    if (!run)
        QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(output.isEmpty() ? outcome.output.isEmpty() : outcome.output.contains(output),
             qPrintable(outcome.output));
    QVERIFY2(error.isEmpty() ? outcome.error.isEmpty() : outcome.error.contains(error),
             qPrintable(outcome.error));
    QCOMPARE(outcome.dataFolder, dataFolder);
}

void tst_CommandLine::historyAndClass_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("historyDb");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("error");
    QTest::newRow("server and class")
        << QStringList{u"--history-db"_qs, u"postgresql://srv/typing"_qs, u"--class"_qs, u"1年2組"_qs}
        << u"postgresql://srv/typing"_qs << u"1年2組"_qs << u""_qs;
    QTest::newRow("class with blanks around")
        << QStringList{u"--class= 3年1組 "_qs} << u""_qs << u"3年1組"_qs << u""_qs;
    QTest::newRow("empty address") << QStringList{u"--history-db="_qs} << u""_qs << u""_qs
                                   << u"--history-db needs a postgresql:// address"_qs;
    QTest::newRow("empty class") << QStringList{u"--class"_qs, u" "_qs} << u""_qs << u""_qs
                                 << u"--class needs a class name"_qs;
    QTest::newRow("help names both") << QStringList{u"--help"_qs} << u""_qs << u""_qs << u""_qs;
}

void tst_CommandLine::historyAndClass()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CommandLine::Outcome outcome =
        CommandLine::parse(QStringList{QStringLiteral("kibarin")} + arguments);
    if (!error.isEmpty()) {
        QCOMPARE(outcome.exitCode, CommandLine::kUsageError);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        return;
    }
    QTEST(outcome.historyDb, "historyDb");
    QTEST(outcome.className, "className");
    if (arguments.contains(u"--help"_qs)) {
        for (const char* named : {"--history-db URL", "--class NAME", "KIBARIN_HISTORY_DB"})
            QVERIFY2(outcome.output.contains(QLatin1String(named)), named);
    }
}

void tst_CommandLine::displayProblem_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("problem");
    QTest::newRow("no display at all") << QStringList{} << true;
    QTest::newRow("X display") << QStringList{u"DISPLAY=:0"_qs} << false;
    QTest::newRow("Wayland display in a Wayland session")
        << QStringList{u"XDG_SESSION_TYPE=wayland"_qs, u"WAYLAND_DISPLAY=wayland-1"_qs} << false;
    QTest::newRow("Wayland display without a session type")
        << QStringList{u"WAYLAND_DISPLAY=wayland-0"_qs} << false;
    QTest::newRow("X display in a Wayland session")
        << QStringList{u"XDG_SESSION_TYPE=wayland"_qs, u"DISPLAY=:1"_qs} << false;
    QTest::newRow("Wayland display but X chosen")
        << QStringList{u"QT_QPA_PLATFORM=xcb"_qs, u"WAYLAND_DISPLAY=w"_qs} << true;
    QTest::newRow("offscreen needs no display") << QStringList{u"QT_QPA_PLATFORM=offscreen"_qs} << false;
    QTest::newRow("a list of platforms, the second with a display")
        << QStringList{u"QT_QPA_PLATFORM=wayland;xcb"_qs, u"DISPLAY=:0"_qs} << false;
    QTest::newRow("platform with options") << QStringList{u"QT_QPA_PLATFORM=xcb:nomitshm"_qs} << true;
}

void tst_CommandLine::displayProblem()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, problem);
    QProcessEnvironment env;
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    const QString text = CommandLine::displayProblem(env);
    QCOMPARE(!text.isEmpty(), problem);
    if (problem) {
        QVERIFY(text.startsWith(QStringLiteral("kibarin: ")));
        QVERIFY(!text.contains(u'\n'));
    }
}

void tst_CommandLine::programWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("lastErrorLine");
    QTest::newRow("--version") << QStringList{u"--version"_qs} << u""_qs << 0 << kVersionLine.toUtf8()
                               << QByteArray();
    QTest::newRow("--help") << QStringList{u"--help"_qs} << u""_qs << 0
                            << QByteArray("Usage: kibarin [options]\n") << QByteArray();
    QTest::newRow("unknown option") << QStringList{u"--bogus"_qs} << u""_qs << 2 << QByteArray()
                                    << QByteArray("Try 'kibarin --help'.");
    // The history's address is read before any window, so a mistyped one says so even without a display.
    QTest::newRow("history address that is no address")
        << QStringList{u"--history-db"_qs, u"school-server/kibarin"_qs} << u""_qs << 2 << QByteArray()
        << QByteArray("kibarin: 履歴のサーバーは postgresql://");
    QTest::newRow("history address with a password")
        << QStringList{u"--history-db=postgresql://pupil:secret@srv/kibarin"_qs} << u""_qs << 2
        << QByteArray() << QByteArray("kibarin: パスワードは");
    QTest::newRow("no display") << QStringList{} << u""_qs << 1 << QByteArray()
                                << QByteArray("kibarin: no display to show its windows on");
    QTest::newRow("a display nobody answers at")
        << QStringList{} << u":97"_qs << 1 << QByteArray() << QByteArray("kibarin: cannot open the display");
}

// The built program itself, started without a display: it ends with a line of its own, never
// with an abort, and never touches a data folder on the way.
void tst_CommandLine::programWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, lastErrorLine);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"QT_QPA_PLATFORM"_qs, u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs,
                                u"WAYLAND_SOCKET"_qs, u"XDG_SESSION_TYPE"_qs, u"XDG_RUNTIME_DIR"_qs})
        environment.remove(name);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TestSupport::builtAppDir() + QStringLiteral("kibarin"), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QByteArray out = program.readAllStandardOutput();
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), out.constData());
    const QList<QByteArray> errorLines = program.readAllStandardError().trimmed().split('\n');
    if (lastErrorLine.isEmpty())
        QCOMPARE(errorLines, QList<QByteArray>{QByteArray()});
    else
        QVERIFY2(errorLines.last().startsWith(lastErrorLine), errorLines.last().constData());
    // Without a display, one line, the program's own: none of the toolkit's on the way to it.
    QVERIFY2(exitCode != 1 || errorLines.size() == 1, errorLines.join('\n').constData());
    QVERIFY(QDir(home.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
