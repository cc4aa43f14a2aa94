#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program's command line, read before the toolkit starts: --help and --version need no
// display, and a mistyped option is told as such instead of being ignored.
namespace CommandLine {

// Exit status for a command line that cannot be used.
inline constexpr int kUsageError = 2;

struct Outcome
{
    bool run = true; // start the program; otherwise exit with exitCode
    int exitCode = 0;
    QString output;     // for standard output
    QString error;      // for standard error
    QString dataFolder; // --data-dir, empty when not given
    QString historyDb;  // --history-db, empty when not given (checked as an address by the program)
    QString className;  // --class, empty when not given
};

// arguments as the program got them, its own name first.
Outcome parse(const QStringList& arguments);

// One line saying why the windows cannot be shown, when no display can be reached as far as the
// environment tells: the toolkit would otherwise abort. Empty when a display seems at hand (or the
// chosen platform needs none, such as offscreen).
QString displayProblem(const QProcessEnvironment& environment);

} // namespace CommandLine
