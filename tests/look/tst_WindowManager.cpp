// The program's windows under a real window manager: a virtual X screen with openbox, where the
// frames, the hints the window manager reads and the places of the windows are those a user
// sees. Skipped where Xvfb, openbox, xprop or xwininfo are missing.
//
// The test itself runs offscreen; each window is shown by a second run of this executable on the
// virtual screen ("--show <window>"), which reports the window's native id and where its client
// area was when it was first exposed and once the window manager had framed it.
#include "app/Tabout.h"
#include "app/Tmenu1.h"
#include "app/Ttitle.h"
#include "position/Tmain.h"
#include "position/Tpoji.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "users/Tset.h"
#include "word/Tmain2.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kScreen{1280, 1024};

// How long the server, the window manager, a tool or a window of this program may take to be
// ready on a busy machine, and how often a server that cannot be reached is started again.
constexpr int kReadyMs = 20'000;
constexpr int kStartAttempts = 3;

// Fixed border and caption, no buttons or system menu, move only: the flags, functions and
// decorations of the Motif hints.
const QString kCaptionOnly = u"0x3, 0x4, 0xa, 0x0, 0x0"_s;

QWidget* makeWindow(const QString& name, ServicesFixture& f, const QString& programFolder)
{
    const std::map<QString, std::function<QWidget*()>> makers{
        {u"Tmenu1"_s, [&] { return new Tmenu1(f.services); }},
        {u"Tset"_s, [&] { return new Tset(f.services); }},
        {u"Tpoji"_s, [&] { return new Tpoji(f.services); }},
        {u"Tmain"_s, [&] { return new Tmain(f.services); }},
        {u"Tmain2"_s, [&] { return new Tmain2(f.services); }},
        {u"Ttitle"_s, [&] { return new Ttitle(f.services, programFolder); }},
        {u"Tabout"_s, [&] { return new Tabout(TestSupport::builtAppDir()); }},
    };
    const auto maker = makers.find(name);
    return maker == makers.end() ? nullptr : maker->second();
}

// The second run: shows one window and reports on it until its input is closed.
int showWindow(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir programFolder;
    ServicesFixture f;
    f.state.AppDir = TestSupport::builtAppDir();
    f.state.SettingsPath = f.dir.filePath(u"kibarin.ini"_s);
    f.settings.setPath(f.state.SettingsPath);
    f.state.CurrentUser = u"taro"_s;
    f.state.FirstKey = 26;
    f.state.LastKey = 37;
    f.state.TimeMode = TimeModeValue::Unlimited;
    f.state.WordList.fill(u"ABC"_s);

    std::unique_ptr<QWidget> window(makeWindow(QString::fromLocal8Bit(argv[2]), f, programFolder.path()));
    if (!window)
        return 2;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 3;
    const QPoint atExpose = window->geometry().topLeft();
    // The frame is known once the window manager has put it around the window.
    const bool framed =
        QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, kReadyMs);
    QTest::qWait(200);
    const QPoint later = window->geometry().topLeft();

    QTextStream out(stdout);
    out << "window " << (framed ? window->winId() : 0) << '\n'
        << "expose " << atExpose.x() << ' ' << atExpose.y() << '\n'
        << "later " << later.x() << ' ' << later.y() << '\n'
        << Qt::flush;
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

struct Report
{
    qulonglong window = 0;
    QPoint atExpose;
    QPoint later;
};

} // namespace

class tst_WindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowsHaveTheirFramesAndOpenCentred_data();
    void windowsHaveTheirFramesAndOpenCentred();

private:
    QString startScreen();
    void stopScreen();
    QString run(const QString& program, const QStringList& arguments) const;
    bool runs(const QString& program, const QStringList& arguments) const;
    QProcessEnvironment display() const;

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

QProcessEnvironment tst_WindowManager::display() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    return environment;
}

QString tst_WindowManager::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(display());
    process.start(program, arguments);
    process.waitForFinished(kReadyMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool tst_WindowManager::runs(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(display());
    process.start(program, arguments);
    return process.waitForFinished(kReadyMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void tst_WindowManager::initTestCase()
{
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(u"no "_s + QString::fromLatin1(tool) + u" here"_s));
    }
    // Servers of other tests come and go meanwhile; one that gives up its display number as this
    // one takes it may leave the display unreachable. Such a server is left for another.
    QString problem;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        problem = startScreen();
        if (problem.isEmpty())
            return;
        stopScreen();
    }
    QFAIL(qPrintable(problem));
}

QString tst_WindowManager::startScreen()
{
    // The server picks a free display and writes its number to the output.
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-dpi"_s,
                               u"96"_s, u"-nolisten"_s, u"tcp"_s});
    if (!m_server.waitForStarted())
        return u"Xvfb did not start: "_s + m_server.errorString();
    if (!QTest::qWaitFor([&] { return m_server.canReadLine() || m_server.waitForReadyRead(100); }, kReadyMs))
        return u"Xvfb gave no display: "_s + QString::fromLocal8Bit(m_server.readAllStandardError());
    m_display = u":"_s + QString::fromLatin1(m_server.readLine()).trimmed();
    if (!QTest::qWaitFor([&] { return runs(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTED"_s}); }, kReadyMs))
        return u"the display "_s + m_display + u" of Xvfb cannot be reached"_s;

    m_windowManager.setProcessEnvironment(display());
    m_windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
    if (!m_windowManager.waitForStarted())
        return u"openbox did not start: "_s + m_windowManager.errorString();
    const auto openboxProblem = [&](const QString& what) {
        return what + u": "_s + QString::fromLocal8Bit(m_windowManager.readAllStandardError());
    };
    if (!QTest::qWaitFor(
            [&] {
                return m_windowManager.state() != QProcess::Running ||
                       run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s);
            },
            kReadyMs) ||
        m_windowManager.state() != QProcess::Running)
        return openboxProblem(u"openbox did not start on "_s + m_display);
    // openbox names itself before it has read its settings and theme; until it frames a window it
    // may not yet answer what a window's frame will be.
    QProcess shown;
    shown.setProcessEnvironment(display());
    shown.start(QCoreApplication::applicationFilePath(), {u"--show"_s, u"Tabout"_s});
    if (!shown.waitForStarted())
        return u"the first window did not start: "_s + shown.errorString();
    bool framed = false;
    while (!framed && (shown.canReadLine() || shown.waitForReadyRead(kReadyMs))) {
        const QStringList words = QString::fromLatin1(shown.readLine()).split(u' ');
        framed = words.value(0) == u"window"_s && words.value(1).trimmed().toULongLong() != 0;
    }
    shown.closeWriteChannel();
    shown.waitForFinished(kReadyMs);
    if (!framed)
        return openboxProblem(u"openbox framed no window: "_s +
                              QString::fromLocal8Bit(shown.readAllStandardError()));
    return {};
}

void tst_WindowManager::stopScreen()
{
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kReadyMs)) {
                process->kill();
                process->waitForFinished(kReadyMs);
            }
        }
    }
}

void tst_WindowManager::cleanupTestCase()
{
    stopScreen();
}

void tst_WindowManager::windowsHaveTheirFramesAndOpenCentred_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("hints");
    QTest::newRow("practice menu") << u"Tmenu1"_s << kCaptionOnly;
    QTest::newRow("registration") << u"Tset"_s << kCaptionOnly;
    QTest::newRow("position setup") << u"Tpoji"_s << kCaptionOnly;
    QTest::newRow("position practice") << u"Tmain"_s << kCaptionOnly;
    QTest::newRow("word practice") << u"Tmain2"_s << kCaptionOnly;
    // As the toolkit sets them from the window flags: minimise and close, no maximise ...
    QTest::newRow("title window") << u"Ttitle"_s << u"0x3, 0x2e, 0x3e, 0x0, 0x0"_s;
    // ... and a close box only.
    QTest::newRow("version window") << u"Tabout"_s << u"0x3, 0x26, 0x1e, 0x0, 0x0"_s;
}

void tst_WindowManager::windowsHaveTheirFramesAndOpenCentred()
{
    QFETCH(QString, window);
    QFETCH(QString, hints);

    QProcess shown;
    shown.setProcessEnvironment(display());
    shown.start(QCoreApplication::applicationFilePath(), {u"--show"_s, window});
    QVERIFY(shown.waitForStarted());
    Report report;
    int lines = 0;
    while (lines < 3 && (shown.canReadLine() || shown.waitForReadyRead(kReadyMs))) {
        const QStringList words = QString::fromLatin1(shown.readLine()).split(u' ');
        if (words.value(0) == u"window"_s)
            report.window = words.value(1).trimmed().toULongLong();
        else if (words.value(0) == u"expose"_s)
            report.atExpose = QPoint(words.value(1).toInt(), words.value(2).toInt());
        else if (words.value(0) == u"later"_s)
            report.later = QPoint(words.value(1).toInt(), words.value(2).toInt());
        ++lines;
    }
    QVERIFY2(report.window != 0, shown.readAllStandardError().constData());
    const QString id = QString::number(report.window);

    const QString motif = run(u"xprop"_s, {u"-id"_s, id, u"_MOTIF_WM_HINTS"_s});
    const QString client = run(u"xwininfo"_s, {u"-id"_s, id});
    const QString extents = run(u"xprop"_s, {u"-id"_s, id, u"_NET_FRAME_EXTENTS"_s});
    shown.closeWriteChannel();
    shown.waitForFinished(kReadyMs);

    QCOMPARE(motif.section(u" = "_s, 1).trimmed(), hints);
    // Opened where it stays: the window manager's frame changed nothing of its place.
    QCOMPARE(report.later, report.atExpose);
    const auto number = [&client](const QString& label) {
        const QRegularExpressionMatch match = QRegularExpression(label + u":\\s*(-?\\d+)"_s).match(client);
        return match.hasMatch() ? match.captured(1).toInt() : -100'000;
    };
    // The frame: the client area grown by the frame's left, right, top and bottom.
    const QStringList frame = extents.section(u" = "_s, 1).split(u", "_s);
    QCOMPARE(frame.size(), 4);
    const QRect outer =
        QRect(number(u"Absolute upper-left X"_s), number(u"Absolute upper-left Y"_s), number(u"Width"_s),
              number(u"Height"_s))
            .marginsAdded(QMargins(frame[0].toInt(), frame[2].toInt(), frame[1].toInt(), frame[3].toInt()));
    const QPoint centre = QRect(QPoint(), kScreen).center();
    QVERIFY2(qAbs(outer.center().x() - centre.x()) <= 1 && qAbs(outer.center().y() - centre.y()) <= 1,
             qPrintable(client + extents));
}

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--show") == 0)
        return showWindow(argc, argv);
    QApplication application(argc, argv);
    tst_WindowManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowManager.moc"
