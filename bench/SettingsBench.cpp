#include "Bench.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "practice/DateTimeSource.h"
#include "practice/PracticeClock.h"
#include "settings/Cp932.h"
#include "settings/RecordLine.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

// The settings file and the user list as they grow with the number of registered users: each
// operation that reads or writes them is measured against one plain read, write and fsync of the
// same settings file, which is the least any all-or-nothing write can cost.
namespace {

using Clock = std::chrono::steady_clock;

QString userName(int i)
{
    // Half of the names in Japanese, as a Japanese classroom would have them.
    return i % 2 ? QStringLiteral("生徒%1").arg(i, 5, 10, QLatin1Char('0'))
                 : QStringLiteral("user%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The bytes that registering users 0..count-1 one after the other leaves in the files.
void buildFiles(const QString& settingsPath, const QString& listPath, int count)
{
    QByteArray settings = "[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n";
    QByteArray list;
    const QByteArray seed =
        QByteArray(RecordLine::kSeedRecordLine.data(), RecordLine::kSeedRecordLine.size());
    for (int i = 0; i < count; ++i) {
        const QByteArray name = Cp932::encode(userName(i)).value();
        list += name + "\r\n";
        settings += "[" + name + "]\r\nTOTAL_HIT=" + QByteArray::number(i * 37) +
                    "\r\nTOTAL_USE=" + QByteArray::number(i % 50) + "\r\n";
        const auto section = [&](const char* prefix, int courses, const char* suffix) {
            settings += QByteArray("[") + prefix + name + "]\r\n";
            for (int c = 1; c <= courses; ++c)
                settings += QByteArray::number(c) + suffix + "=" + seed + "\r\n";
        };
        section("SCORE30:", 8, "REC");
        section("SCORE60:", 8, "REC");
        section("TANGO30:", 9, "TAN");
        section("TANGO60:", 9, "TAN");
    }
    QFile settingsFile(settingsPath);
    QFile listFile(listPath);
    if (!settingsFile.open(QIODevice::WriteOnly) || !listFile.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the benchmark files\n");
        std::exit(1);
    }
    settingsFile.write(settings);
    listFile.write(list);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const std::function<void()>& operation)
{
    const auto start = Clock::now();
    operation();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing
{
    double ms = 0;
    double plainMs = 0;
};

// Each run of the operation is paired with a plain read + write + fsync just before it, so that
// the disk's moods (fsync times vary a lot) fall on both sides of the ratio alike.
Timing measure(int runs, const std::function<void()>& plain, const std::function<void()>& operation)
{
    std::vector<double> times;
    std::vector<double> plainTimes;
    for (int run = 0; run < runs; ++run) {
        plainTimes.push_back(elapsedMs(plain));
        times.push_back(elapsedMs(operation));
    }
    return {median(times), median(plainTimes)};
}

void plainReadWriteSync(const QString& from, const QByteArray& to)
{
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    const QByteArray bytes = file.readAll();
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
        ::fsync(fd) != 0)
        std::exit(1);
    ::close(fd);
}

class NoBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const MessageBoxRequest& request) override
    {
        records += request.text == QStringLiteral("記録更新しました！") ? 1 : 0;
        return BoxAnswer::Ok;
    }
    int records = 0;
};

class NoHost final : public RunHost
{
public:
    void stopTimer() override {}
    void closeRun() override {}
};

class FixedTime final : public DateTimeSource
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(10, 11, 12)); }
};

struct Result
{
    const char* operation;
    Timing timing;
};

} // namespace

void runSettingsBench()
{
    // Up to 200,000 users (some 220 MB), where the cost of every operation must still grow with
    // the file's size alone: the ratios stay as they are at 10,000.
    for (const int users : {100, 1000, 10000, 200000}) {
        QTemporaryDir dir;
        AppState state;
        state.AppDir = dir.path() + QLatin1Char('/');
        state.DataDir = state.AppDir;
        state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
        SettingsStore settings(state.SettingsPath);
        UserRegistry registry(state, settings);
        buildFiles(state.SettingsPath, registry.userListPath(), users);
        const qint64 bytes = QFile(state.SettingsPath).size();
        // Each operation is timed so many times and its median kept. A 200,000-user file takes a
        // second or so a run, so its reads keep to a few; registering, whose fsyncs vary most, is
        // timed as often at every size, for a median that holds from one run of the benchmark to
        // the next.
        const int runs = users > 50000 ? 3 : 15;
        constexpr int kRegisterRuns = 15;

        const QByteArray copy = QFile::encodeName(state.AppDir + QStringLiteral("plain.ini"));
        const auto plain = [&] { plainReadWriteSync(state.SettingsPath, copy); };

        // The lock every write holds, taken and given back with nothing done in between.
        const Timing locking = measure(runs, plain, [&] {
            const SettingsStore::Lock lock = settings.lock();
            if (!lock.held())
                std::exit(1);
        });

        // As the registration dialog does it: the check, then the writes as one locked step.
        int next = users;
        const Timing registering = measure(kRegisterRuns, plain, [&] {
            registry.CheckRegistration(userName(next++));
            if (!registry.RegisterCurrentUser().ok())
                std::exit(1);
        });

        // A user in the middle of the file ends a timed word run with a new best record: under the
        // lock the stored totals and record are read, then the totals and the record written.
        const QString runner = userName(users / 2);
        NoBoxes boxes;
        NoHost host;
        FixedTime now;
        state.TimeMode = TimeModeValue::Seconds30;
        state.CourseNo = 4;
        int16_t score = 0;
        const Timing endOfRun = measure(runs, plain, [&] {
            state.CurrentUser = runner;
            PracticeClock clock(Drill::Word, state, settings, boxes, host, now);
            state.HitCount = ++score;
            state.MissCount = 0;
            ++state.TotalHits;
            ++state.TotalUses;
            for (int tick = 0; tick <= 30; ++tick)
                clock.ClockTick();
        });

        int recordsFound = 0;
        const Timing loadRecords = measure(runs, plain, [&] {
            const SettingsSnapshot snapshot = settings.snapshot();
            for (const auto section : {RecordLine::tango30Section, RecordLine::tango60Section}) {
                for (int course = 0; course < 9; ++course) {
                    const QString line = snapshot.ReadSetting(
                        section(runner), RecordLine::wordRecordKey(course), QStringLiteral("no"));
                    if (const auto fields = RecordLine::split(line))
                        recordsFound += RecordLine::recordNumber(fields->score) == runs ? 1 : 0;
                }
            }
        });

        bool signedIn = true;
        const Timing signIn = measure(runs, plain, [&] {
            const QStringList names = registry.ReadUserNames();
            const RegistrationCheck check = registry.CheckRegistration(names.at(names.size() / 2));
            registry.LoadTotals(check);
            signedIn = signedIn && check.registered;
        });
        if (!signedIn || recordsFound != runs || boxes.records != runs) {
            std::fprintf(stderr, "the benchmark files were not read as expected\n");
            std::exit(1);
        }

        std::printf("settings file of %d users: %.1f MB (medians of %d runs, registering of %d)\n", users,
                    double(bytes) / 1e6, runs, kRegisterRuns);
        for (const Result& result :
             {Result{"lock", locking}, Result{"register", registering}, Result{"end_of_run", endOfRun},
              Result{"load_best_records", loadRecords}, Result{"sign_in", signIn}}) {
            const double ratio = result.timing.ms / result.timing.plainMs;
            std::printf("  %-18s %9.2f ms, plain read + write + fsync %7.2f ms: %5.2fx\n", result.operation,
                        result.timing.ms, result.timing.plainMs, ratio);
            char line[160];
            std::snprintf(line, sizeof line, "bench %s users=%d ms=%.3f ratio=%.2f", result.operation, users,
                          result.timing.ms, ratio);
            addSummaryLine(line);
        }
    }
}
