// One copy of the program's writes, started twice at once by tst_TwoCopies: it registers users of
// its own and ends as many runs of the shared user, each run counting one hit and one use.
// Arguments: the data folder, a tag that names its users, the number of rounds. With the tag
// "hold" it takes the settings lock, says so on its output and waits to be killed, as a copy that
// dies while writing leaves its lock behind.

#include "app/AppState.h"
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
    state.AppDir = arguments.at(1) + u'/';
    state.DataDir = state.AppDir;
    state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
    state.TimeMode = TimeModeValue::Unlimited;
    SettingsStore settings(state.SettingsPath);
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
    registry.LoadTotals(registry.CheckRegistration(shared));
    for (int round = 0; round < rounds; ++round) {
        state.CurrentUser = QStringLiteral("%1-%2").arg(tag).arg(round);
        if (!registry.RegisterCurrentUser().ok()) {
            std::fprintf(stderr, "registering %s failed\n", qPrintable(state.CurrentUser));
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
