#include "Bench.h"
#include "VirtualX.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef KIBARIN_HAVE_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

// The program's start as a user sees it: from starting the real program `kibarin` of the built
// program folder as a fresh process to the X server mapping its title window on a real display
// (Xvfb, on a screen of its own and without a window manager, so the map is the program's own
// request). It includes loading the executable and the toolkit, the application object with its
// fonts, the start-up sequence with the settings file of a data folder of its own (made by the
// first start, found by the later ones) and making the title window. The map is seen here as the
// window's MapNotify on the screen's root, the window told by its title.
//
// In the same run, start for start in turn, a bare window of the toolkit (this executable started
// with kBareWindowArgument: a QApplication and one QWidget) is timed the same way, so the ratio is
// the program's start over the toolkit's floor on the same display and load.
namespace {

constexpr char kBareWindowArgument[] = "--bare-window";
constexpr char kBareTitle[] = "kibarin-bench-bare";
constexpr char kProgramTitle[] = "Kibarin  Ver";
constexpr int kStarts = 15;
constexpr int kStartTimeoutMs = 20000;

#ifdef KIBARIN_HAVE_XCB

// A virtual X screen of this benchmark's own, and this process's connection watching its root.
class VirtualScreen
{
public:
    // Starts the server; the problem when it does not come up.
    QString start()
    {
        const QString problem = m_x.start(QStringLiteral("1280x1024x24"));
        if (!problem.isEmpty())
            return problem;
        m_connection = m_x.connection();
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        return {};
    }

    QString name() const { return m_x.name(); }

    // Drops the events of earlier starts.
    void forget()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Waits for a top-level window whose title begins with title to be mapped; whether it was
    // within the time left on timer.
    bool waitForMapped(const char* title, const QElapsedTimer& timer)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (timer.elapsed() < kStartTimeoutMs) {
            xcb_generic_event_t* raw = xcb_poll_for_event(m_connection);
            if (!raw) {
                if (xcb_connection_has_error(m_connection))
                    return false;
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 50);
                continue;
            }
            const Reply<xcb_generic_event_t> event(raw);
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(raw)->window;
            if (titleOf(window).startsWith(QLatin1String(title)))
                return true;
        }
        return false;
    }

private:
    QString titleOf(xcb_window_t window) const
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (!reply)
            return {};
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    VirtualX m_x;
    xcb_connection_t* m_connection = nullptr; // m_x's
    xcb_window_t m_root = 0;
};

// Milliseconds from starting the program to its window, told by its title, mapped; a negative value
// when it was not within the time allowed. The program is ended afterwards.
double timeOneStart(VirtualScreen& display, const QString& program, const QStringList& arguments,
                    const char* title)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The screen has no desktop session; the bus library would otherwise try to start one there.
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    display.forget();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool mapped = display.waitForMapped(title, timer);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished(kStartTimeoutMs);
    return mapped ? ms : -1.0;
}

#endif

} // namespace

bool isStartupChild(int argc, char* argv[])
{
    return argc == 2 && std::strcmp(argv[1], kBareWindowArgument) == 0;
}

int runStartupChild(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(kBareTitle));
    window.resize(380, 222);
    window.show();
    return application.exec();
}

void runStartupBench()
{
#ifndef KIBARIN_HAVE_XCB
    std::printf("startup: built without xcb, so no X display can be watched\n");
    addSummaryLine("bench startup_to_title ms=failed");
#else
    int argc = 1;
    char name[] = "kibarin_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    const QString program = builtProgramFolder() + QStringLiteral("/kibarin");
    QTemporaryDir data;
    VirtualScreen display;
    QString problem =
        QFileInfo(program).isExecutable() ? QString() : QStringLiteral("no program at ") + program;
    if (problem.isEmpty() && !data.isValid())
        problem = QStringLiteral("no data folder");
    if (problem.isEmpty())
        problem = display.start();
    if (!problem.isEmpty()) {
        std::printf("startup: %s\n", qPrintable(problem));
        addSummaryLine("bench startup_to_title ms=failed");
        return;
    }
    const QStringList programArguments{QStringLiteral("--data-dir"), data.path()};
    const QString bare = QCoreApplication::applicationFilePath();

    // The first start makes the settings file; the later ones find it, as every start after a
    // user's first does.
    const double firstMs = timeOneStart(display, program, programArguments, kProgramTitle);
    std::vector<double> programMs;
    std::vector<double> bareMs;
    for (int start = 0; start < kStarts; ++start) {
        const double ms = timeOneStart(display, program, programArguments, kProgramTitle);
        const double floorMs =
            timeOneStart(display, bare, {QString::fromLatin1(kBareWindowArgument)}, kBareTitle);
        if (ms < 0 || floorMs < 0) {
            std::printf("startup: a window was not mapped within %d ms\n", kStartTimeoutMs);
            addSummaryLine("bench startup_to_title ms=failed");
            return;
        }
        programMs.push_back(ms);
        bareMs.push_back(floorMs);
    }
    const double median = percentile(programMs, 0.5);
    const double bareMedian = percentile(bareMs, 0.5);
    std::printf("startup on %s: first start (makes the settings file) %.1f ms; %d later starts: min %.1f ms, "
                "median %.1f ms, max %.1f ms; a bare toolkit window: median %.1f ms\n",
                qPrintable(display.name()), firstMs, kStarts,
                *std::min_element(programMs.begin(), programMs.end()), median,
                *std::max_element(programMs.begin(), programMs.end()), bareMedian);

    char line[160];
    std::snprintf(line, sizeof line, "bench startup_to_title ms=%.1f bare_ms=%.1f ratio=%.2f", median,
                  bareMedian, median / bareMedian);
    addSummaryLine(line);
#endif
}
