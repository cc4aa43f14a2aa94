// One copy of the program's writes, started twice at once by tst_TwoCopies: it registers users of
// its own and ends as many runs of the shared user, each run counting one hit and one use.
// Arguments: the data folder, a tag that names its users, the number of rounds. With the tag
// "hold" it takes the settings lock, says so on its output and waits to be killed, as a copy that
// dies while writing leaves its lock behind. With the tag "seed" it only registers the shared
// user when nobody has yet. The data folder is taken as a chosen one (--data-dir), made when
// missing, as the program starts; tst_TwoCopies also runs it as other Unix accounts.

#include "app/AppState.h"
#include "app/Startup.h"
#include "practice/PracticeClock.h"
#include "settings/SettingsStore.h"
#include "support/ServicesFixture.h"
#include "support/CoreSupport.h"
#include "users/UserRegistry.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

class NoHost final : public RunHost
{
public:
    void stopTimer() override {}
    void closeRun() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString tag = arguments.at(2);
    const int rounds = arguments.at(3).toInt();

    AppState state;
    state.DataDirChosen = arguments.at(1);
    SettingsStore settings;
    const Startup::Report started = Startup::run(state, settings, arguments.at(1), arguments.at(1));
    if (!started.dataFolderProblem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(started.dataFolderProblem));
        return 1;
    }
    state.TimeMode = TimeModeValue::Unlimited;
    UserRegistry registry(state, settings);
    FakeMessageBoxes boxes;
    NoHost host;
    FixedDateTime now;

    if (tag == QLatin1String("hold")) {
        const SettingsStore::Lock lock = settings.lock();
        std::printf("%s\n", lock.held() ? "held" : "not held");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }

    const QString shared = QStringLiteral("shared");
    if (tag == QLatin1String("seed")) {
        const SettingsStore::Lock lock = settings.lock();
        if (registry.CheckRegistration(shared).registered)
            return 0;
        const FileProblem problem = registry.RegisterCurrentUser();
        if (!problem.ok())
            std::fprintf(stderr, "%s\n", qPrintable(problem.text()));
        return problem.ok() ? 0 : 1;
    }
    registry.LoadTotals(registry.CheckRegistration(shared));
    for (int round = 0; round < rounds; ++round) {
        state.CurrentUser = QStringLiteral("%1-%2").arg(tag).arg(round);
        if (const FileProblem problem = registry.RegisterCurrentUser(); !problem.ok()) {
            std::fprintf(stderr, "registering %s failed: %s\n", qPrintable(state.CurrentUser),
                         qPrintable(problem.text()));
            return 1;
        }
        state.CurrentUser = shared;
        PracticeClock clock(Drill::Word, state, settings, boxes, host, now);
        ++state.TotalUses;
        ++state.TotalHits;
        clock.ExitRun();
    }
    return 0;
}
