#include "Bench.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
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
    const QString fromEnvironment = qEnvironmentVariable("KIBARIN_APP_DIR");
    const QString folder =
        fromEnvironment.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kibarin"))
            : fromEnvironment;
    return QDir(folder).absolutePath();
}

void addSummaryLine(std::string line)
{
    summary().push_back(std::move(line));
}

int main(int argc, char* argv[])
{
    if (isStartupChild(argc, argv))
        return runStartupChild(argc, argv);
    using Bench = void (*)();
    for (const Bench bench :
         {runSettingsBench, runEngineBench, runTmainBench, runUserListBench, runStartupBench})
        bench();
    for (const std::string& line : summary())
        std::printf("%s\n", line.c_str());
    return 0;
}
