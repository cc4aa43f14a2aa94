#include "Bench.h"

#include "program/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The program's start, from starting its process to its title window on the screen: loading the
// executable and the toolkit, the application object with its fonts and windows, the start-up
// sequence with the settings file, and the title window's first paint.
//
// Each start is a fresh process: this benchmark's own executable, copied into a program folder
// of its own beside links to the built program's files (the program takes its folder from where
// its executable lies). Started with kStartupChildArgument it makes the same Application the
// program's main makes and runs it; the only addition is a watcher that writes one line once the
// title window has been exposed and painted, and then ends the program. The first start in the
// folder also creates the settings file; the later ones find it, as every start after the first does.
namespace {

constexpr char kStartupChildArgument[] = "--startup-child";
constexpr char kShownLine[] = "title shown";
constexpr int kLaterStarts = 10;
constexpr int kStartTimeoutMs = 20000;

// Ends the program once the title window has been exposed and its first paint done.
class TitleShownWatcher final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose && isTitleWindow(watched)) {
            m_seen = true;
            // The window paints while it handles its expose event; this runs after that.
            QTimer::singleShot(0, [] {
                std::printf("%s\n", kShownLine);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    static bool isTitleWindow(QObject* object)
    {
        auto* window = qobject_cast<QWindow*>(object);
        if (!window || !window->isExposed())
            return false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Ttitle") && widget->windowHandle() == window)
                return true;
        }
        return false;
    }

    bool m_seen = false;
};

// A program folder with the built program's files linked in, no settings or user file, and this
// executable as the program.
bool makeProgramFolder(const QString& built, const QString& folder, QString& program)
{
    const QDir source(built);
    if (!source.exists(QStringLiteral("assets"))) {
        std::printf("startup: no built program folder at %s\n", qPrintable(built));
        return false;
    }
    for (const QFileInfo& file : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = file.fileName();
        if (name == QLatin1String("kibarin") || name == QLatin1String("kibarin.ini") ||
            name == QLatin1String("kbr.dat") || name == QLatin1String("kibarin.lock"))
            continue;
        if (!QFile::link(file.absoluteFilePath(), folder + QLatin1Char('/') + name))
            return false;
    }
    program = folder + QStringLiteral("/kibarin");
    return QFile::copy(QCoreApplication::applicationFilePath(), program);
}

// Milliseconds from starting the program to its line saying the title window is shown; a
// negative value when it did not get there.
double timeOneStart(const QString& program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QString::fromLatin1(kStartupChildArgument)});
    QByteArray output;
    double shownMs = -1.0;
    while (timer.elapsed() < kStartTimeoutMs && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(kStartTimeoutMs))
            break;
        output += process.readAllStandardOutput();
        if (output.contains(kShownLine)) {
            shownMs = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(kStartTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return shownMs;
}

} // namespace

bool isStartupChild(int argc, char* argv[])
{
    return argc == 2 && std::strcmp(argv[1], kStartupChildArgument) == 0;
}

int runStartupChild(int argc, char* argv[])
{
    Application application(argc, argv);
    TitleShownWatcher watcher;
    QCoreApplication::instance()->installEventFilter(&watcher);
    return application.run();
}

void runStartupBench()
{
    int argc = 1;
    char name[] = "kibarin_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    QString program;
    if (!folder.isValid() || !makeProgramFolder(builtProgramFolder(), folder.path(), program)) {
        std::printf("startup: could not make a program folder to start the program in\n");
        addSummaryLine("bench startup_to_title ms=failed");
        return;
    }

    const double firstMs = timeOneStart(program);
    std::vector<double> laterMs;
    for (int start = 0; start < kLaterStarts; ++start) {
        const double ms = timeOneStart(program);
        if (ms < 0) {
            std::printf("startup: the title window was not shown within %d ms\n", kStartTimeoutMs);
            addSummaryLine("bench startup_to_title ms=failed");
            return;
        }
        laterMs.push_back(ms);
    }
    std::sort(laterMs.begin(), laterMs.end());
    const double median = laterMs[laterMs.size() / 2];
    std::printf("startup: first start (creates the settings file) %.1f ms; %d later starts: min %.1f ms, "
                "median %.1f ms, max %.1f ms\n",
                firstMs, kLaterStarts, laterMs.front(), median, laterMs.back());

    char line[128];
    std::snprintf(line, sizeof line, "bench startup_to_title ms=%.1f", median);
    addSummaryLine(line);
}
