#include "app/CommandLine.h"
#include "history/PostgresAddress.h"
#include "program/Application.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    if (!text.isEmpty()) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    }
}

// While the toolkit connects to the display, a failure is a fatal message followed by an abort,
// after warnings of its own on the way. A display that is named but cannot be reached ends the
// program with one line instead; the warnings are held back and passed on once the program runs.
QtMessageHandler g_previousHandler = nullptr;

struct HeldMessage
{
    QtMsgType type;
    QString message;
};
std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages().push_back({type, message});
        return;
    }
    print(stderr,
          QStringLiteral("kibarin: cannot open the display / 画面に接続できないため起動できません\n"));
    std::_Exit(EXIT_FAILURE);
}

void passOnHeldMessages()
{
    const QMessageLogContext context;
    for (const HeldMessage& held : heldMessages()) {
        if (g_previousHandler)
            g_previousHandler(held.type, context, held.message);
        else
            print(stderr, held.message + u'\n');
    }
    heldMessages().clear();
}

} // namespace

int main(int argc, char* argv[])
{
    const CommandLine::Outcome commandLine = CommandLine::parse(argumentsOf(argc, argv));
    print(stdout, commandLine.output);
    print(stderr, commandLine.error);
    if (!commandLine.run)
        return commandLine.exitCode;

    // The history's server is read before any window: a mistyped address is a usage error.
    const QString historyDb = !commandLine.historyDb.isEmpty()
                                  ? commandLine.historyDb
                                  : QProcessEnvironment::systemEnvironment()
                                        .value(QLatin1String(PostgresAddresses::kEnvironmentVariable))
                                        .trimmed();
    if (!historyDb.isEmpty()) {
        const PostgresAddressParse parsed = PostgresAddresses::parse(historyDb);
        if (!parsed.problem.isEmpty()) {
            print(stderr, QStringLiteral("kibarin: ") + parsed.problem + u'\n');
            return CommandLine::kUsageError;
        }
    }

    const QString displayProblem = CommandLine::displayProblem(QProcessEnvironment::systemEnvironment());
    if (!displayProblem.isEmpty()) {
        print(stderr, displayProblem + u'\n');
        return EXIT_FAILURE;
    }

    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    Application application(argc, argv, commandLine.dataFolder, historyDb, commandLine.className);
    qInstallMessageHandler(g_previousHandler);
    passOnHeldMessages();
    return application.run();
}
