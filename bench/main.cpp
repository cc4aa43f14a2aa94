/*
 * Runs the chosen benchmarks one after another in this process and prints their summary lines
 * together at the end. A benchmark can reduce its samples with percentile() and hand the finished
 * line to addSummaryLine(), which keeps it until main() prints the list. Started as a startup or
 * damage child, the same executable does that work instead and returns.
 */
#include "Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string>& summary()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

QString builtProgramFolder()
{
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("KIBARIN_APP_DIR");
    const QString folder =
        fromEnvironment.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kibarin"))
            : fromEnvironment;
    return QDir(folder).absolutePath();
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // The values must not be empty. With 4000 of them, 0.50 picks index 2000 of the sorted copy;
    // 1.0 would give 4000, which the minimum holds to the last index, 3999.
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * double(values.size())))];
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void addSummaryLine(std::string line)
{
    summary().push_back(std::move(line));
}

int main(int argc, char* argv[])
{
    // The child checks come before the names are read, since an argument that names no benchmark
    // ends the program with 2.
    if (isStartupChild(argc, argv))
        return runStartupChild(argc, argv);
    if (isDamageChild(argc, argv))
        return runDamageChild(argc, argv);
    // Names on the command line run only those benchmarks ("history"); none runs them all.
    using Bench = void (*)();
    const std::vector<std::pair<std::string, Bench>> benches{
        {"settings", runSettingsBench},
        {"engine", runEngineBench},
        {"tmain", runTmainBench},
        {"startup", runStartupBench},
        {"history", runHistoryBench},
        {"user_list", runUserListBench},
        {"japanese", runJapaneseBench},
        {"server_history", runServerHistoryBench},
        {"tmain3", runTmain3Bench},
        {"class_view", runClassViewBench},
        {"assignments", runAssignmentsBench},
        {"coach", runCoachBench},
        {"damage", runDamageBench},
    };
    const std::vector<std::string> chosen(argv + 1, argv + argc);
    // A name that is none of them (a typo) runs nothing, and says which there are.
    for (const std::string& name : chosen) {
        const auto known = [&name](const auto& bench) { return bench.first == name; };
        if (std::none_of(benches.begin(), benches.end(), known)) {
            std::string names;
            for (const auto& bench : benches)
                names += ' ' + bench.first;
            std::fprintf(stderr, "kibarin_bench: no benchmark is named '%s'; the benchmarks are:%s\n",
                         name.c_str(), names.c_str());
            return 2;
        }
    }
    // The table sets the order, not the command line: "tmain history" runs tmain first, and so
    // does "history tmain". A name given twice runs once.
    for (const auto& [name, bench] : benches) {
        if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end())
            bench();
    }
    for (const std::string& line : summary())
        std::printf("%s\n", line.c_str());
    return 0;
}
