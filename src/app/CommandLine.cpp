/*
 * Turns the argument list into an Outcome that tells the caller whether to start, what to print
 * and which settings were given, and judges from the environment whether a display can be reached.
 * Nothing here prints or exits: parse and displayProblem are independent calls that hand text
 * back, and the caller acts on it. A usage error replaces the whole Outcome, so settings read
 * before the mistake are not passed on.
 */
#include "app/CommandLine.h"

#include "app/DataFolder.h"
#include "app/ProgramVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace CommandLine {

namespace {

// The variable's name comes from DataFolder so that the help cannot drift from the name really
// read. The spaces after it are counted by hand: 16 letters and 4 spaces reach the same column as
// the 18 letters and 2 spaces of KIBARIN_HISTORY_DB, so a name of another length needs new
// padding.
QString helpText()
{
    return QStringLiteral(
               "Usage: kibarin [options]\n"
               "A touch-typing trainer for a Japanese desktop with a JIS keyboard.\n"
               "JIS キーボードのタッチタイピング練習プログラムです。\n"
               "\n"
               "Options:\n"
               "  --data-dir DIR      keep the users, records, history and options in DIR\n"
               "                      ユーザーと成績を保存するフォルダー\n"
               "  --history-db URL    keep the practice history on a PostgreSQL server,\n"
               "                      postgresql://[user@]host[:port]/database[?sslmode=..&service=..]\n"
               "                      練習の記録を PostgreSQL サーバーに保存する\n"
               "  --class NAME        the class this PC's runs are kept under (e.g. 1年2組)\n"
               "                      この PC のクラス\n"
               "  -h, --help          show this help and exit / このヘルプを表示して終了\n"
               "  -v, --version       show the version and exit / バージョンを表示して終了\n"
               "\n"
               "Environment:\n"
               "  ") +
           QLatin1StringView(DataFolder::kEnvironmentVariable) +
           QStringLiteral("    the data folder when --data-dir is not given\n"
                          "  KIBARIN_HISTORY_DB  the history's server when --history-db is not given\n"
                          "\n"
                          "Without either, the data lies in the program folder while it can be written,\n"
                          "else in $XDG_DATA_HOME/kibarin (~/.local/share/kibarin), and the history in\n"
                          "the data folder unless the options (also /etc/xdg/kibarin/options.ini) name a\n"
                          "server. A password is never stored: it comes from ~/.pgpass, PGPASSFILE or a\n"
                          "service file, or is asked for once.\n");
}

// Starts from a fresh Outcome, so output, dataFolder, historyDb and className are empty whatever
// was parsed before. problem is one sentence with its own full stop; the prefix and the hint are
// added here.
Outcome usageError(const QString& problem)
{
    Outcome outcome;
    outcome.run = false;
    outcome.exitCode = kUsageError;
    outcome.error = QStringLiteral("kibarin: ") + problem + QStringLiteral("\nTry 'kibarin --help'.\n");
    return outcome;
}

// A variable set to nothing counts as not set, since value() gives an empty string for both.
bool hasValue(const QProcessEnvironment& environment, const QString& name)
{
    return !environment.value(name).isEmpty();
}

bool platformHasDisplay(const QString& platform, const QProcessEnvironment& environment)
{
    if (platform == QLatin1String("xcb"))
        return hasValue(environment, QStringLiteral("DISPLAY"));
    // The prefix also takes in variants such as wayland-egl, whereas xcb has to match exactly.
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (hasValue(environment, QStringLiteral("WAYLAND_DISPLAY")) ||
            hasValue(environment, QStringLiteral("WAYLAND_SOCKET")))
            return true;
        // The client library's own default when no display is named.
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/wayland-0. Only the
        // socket's existence is tested; no connection is made.
        return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
    }
    // offscreen, minimal, vnc, eglfs, linuxfb ...: no display server to reach.
    return true;
}

} // namespace

// Syntax is checked before anything else, so an unknown option or a stray argument gives an error
// even beside --help. Then help wins over version, and both win over the checks of the other
// options' values.
Outcome parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Without this mode -help would be read as the four short options h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption dataDir(QStringList{QStringLiteral("data-dir")}, QString(),
                                     QStringLiteral("DIR"));
    const QCommandLineOption historyDb(QStringList{QStringLiteral("history-db")}, QString(),
                                       QStringLiteral("URL"));
    const QCommandLineOption className(QStringList{QStringLiteral("class")}, QString(),
                                       QStringLiteral("NAME"));
    parser.addOptions({help, version, dataDir, historyDb, className});
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));

    Outcome outcome;
    // exitCode keeps its default 0 here and for --version: not starting is a success in both
    // cases.
    if (parser.isSet(help)) {
        outcome.run = false;
        outcome.output = helpText();
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.run = false;
        outcome.output = QStringLiteral("Kibarin ") + ProgramVersion::kText + u'\n';
        return outcome;
    }
    // The folder is not trimmed, because spaces can be part of a path. When an option is repeated,
    // value() gives the last one.
    if (parser.isSet(dataDir)) {
        outcome.dataFolder = parser.value(dataDir);
        if (outcome.dataFolder.isEmpty())
            return usageError(QStringLiteral("--data-dir needs a folder."));
    }
    // Trimmed before the test, so a value of blanks alone is refused like an empty one. The
    // address itself is not examined here.
    if (parser.isSet(historyDb)) {
        outcome.historyDb = parser.value(historyDb).trimmed();
        if (outcome.historyDb.isEmpty())
            return usageError(QStringLiteral("--history-db needs a postgresql:// address."));
    }
    if (parser.isSet(className)) {
        outcome.className = parser.value(className).trimmed();
        if (outcome.className.isEmpty())
            return usageError(QStringLiteral("--class needs a class name."));
    }
    return outcome;
}

QString displayProblem(const QProcessEnvironment& environment)
{
    QStringList platforms;
    // The variable may list several platforms, each with parameters: "xcb:a=b;offscreen" gives xcb
    // and offscreen, as only the part before the colon names the platform.
    const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!chosen.isEmpty()) {
        for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts))
            platforms.append(entry.section(u':', 0, 0).trimmed());
    } else {
        // Either, as the toolkit picks one by the session; when both are out of reach it would abort.
        platforms = {QStringLiteral("wayland"), QStringLiteral("xcb")};
    }
    // One reachable platform is enough, so a list ending in offscreen passes even without a
    // display server.
    for (const QString& platform : platforms) {
        if (platformHasDisplay(platform, environment))
            return {};
    }
    return QStringLiteral("kibarin: no display to show its windows on (neither DISPLAY nor WAYLAND_DISPLAY "
                          "is set) / 画面に接続できないため起動できません");
}

} // namespace CommandLine
