/*
 * Writes each of three generated lists into a fresh temporary folder and measures it over five
 * runs. A run first reads the names through the registry alone, then builds a new sign-in window
 * on the same state and notes two moments on one timer: the window exposed, and its last entry
 * laid out. The medians are printed and handed on as summary lines.
 */
#include "Bench.h"
#include "BenchServices.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "history/HistoryStore.h"
#include "practice/DateTimeSource.h"
#include "practice/MonotonicClock.h"
#include "settings/Cp932.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"
#include "users/UserSel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

// The user list kbr.dat read for the sign-in window, and the window itself until it is shown:
// a classroom's worth of names grown to 100,000, and two damaged files of 10 MiB (random bytes,
// and one line without a line end) that must not hold the window up either.
namespace {

struct ListFile
{
    const char* name;
    QByteArray bytes;
};

// Number 0 gives user000000 and number 1 gives 生徒000001; each name is encoded as CP932 and ended
// with CR LF.
QByteArray hundredThousandNames()
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        const QString name = i % 2 ? QStringLiteral("生徒%1").arg(i, 6, 10, QLatin1Char('0'))
                                   : QStringLiteral("user%1").arg(i, 6, 10, QLatin1Char('0'));
        bytes += Cp932::encode(name).value() + "\r\n";
    }
    return bytes;
}

// The fixed seed gives the same bytes every time. The array starts uninitialized and is filled in
// four-byte words, 2,621,440 of them for 10 MiB; a size not divisible by four would leave its last
// bytes unset.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(932);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Sorts its own copy, so the caller's order stays. Five values give index 2, the middle one; the
// vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void runUserListBench()
{
    const BenchApplication application;

    const std::vector<ListFile> files{{"names_100000", hundredThousandNames()},
                                      {"random_10MiB", randomBytes(10 * 1024 * 1024)},
                                      {"one_line_10MiB", QByteArray(10 * 1024 * 1024, 'x')}};
    for (const ListFile& list : files) {
        QTemporaryDir dir;
        AppState state;
        state.AppDir = dir.path() + QLatin1Char('/');
        state.DataDir = state.AppDir;
        state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
        SettingsStore settings(state.SettingsPath);
        HistoryStore history{state};
        QuietServices quiet;
        AppServices services = quiet.with(state, settings, history);
        {
            // The path comes from the registry, so the list lands where ReadUserNames looks for
            // it. The block ends the file's life, which flushes and closes it before the first
            // timed read.
            QFile file(UserRegistry(state, settings).userListPath());
            if (!file.open(QIODevice::WriteOnly) || file.write(list.bytes) != list.bytes.size()) {
                std::fprintf(stderr, "cannot write the benchmark list\n");
                std::exit(1);
            }
        }

        std::vector<double> readMs;
        std::vector<double> windowMs;
        std::vector<double> laidOutMs;
        qsizetype entries = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            entries = UserRegistry(state, settings).ReadUserNames().size();
            readMs.push_back(double(timer.nsecsElapsed()) / 1e6);

            // Restarted before the window is built, so its construction counts as well as its
            // showing.
            timer.start();
            {
                UserSel window(services);
                window.show();
                while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
                       timer.elapsed() < 60000)
                    QApplication::processEvents();
                // One more pass handles what the expose event left queued before the time is
                // taken.
                QApplication::processEvents();
                windowMs.push_back(double(timer.nsecsElapsed()) / 1e6);
                // The list goes on being laid out between events; here until its last entry has
                // its place.
                const auto* names = window.findChild<QListWidget*>(QStringLiteral("List1"));
                // The timer still runs from before the window was built, so this figure includes
                // the time to show it, and the 60-second limit covers both waits. An empty list
                // has no last entry and skips this one.
                while (names->count() > 0 &&
                       !names->visualItemRect(names->item(names->count() - 1)).isValid() &&
                       timer.elapsed() < 60000)
                    QApplication::processEvents();
                laidOutMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            // Events left over from the destroyed window are handled here, outside the timed
            // parts, rather than in the next run.
            QApplication::processEvents();
        }
        std::printf(
            "user list %s: %lld entries, read %.1f ms, sign-in window shown %.1f ms, whole list laid out "
            "%.1f ms (medians of 5)\n",
            list.name, static_cast<long long>(entries), median(readMs), median(windowMs), median(laidOutMs));
        char line[160];
        std::snprintf(line, sizeof line, "bench read_user_names list=%s ms=%.3f", list.name, median(readMs));
        addSummaryLine(line);
        std::snprintf(line, sizeof line, "bench sign_in_window list=%s ms=%.3f", list.name, median(windowMs));
        addSummaryLine(line);
        std::snprintf(line, sizeof line, "bench sign_in_list_laid_out list=%s ms=%.3f", list.name,
                      median(laidOutMs));
        addSummaryLine(line);
    }
}
