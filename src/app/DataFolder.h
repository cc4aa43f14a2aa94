#pragma once

#include <QString>

// Where the program keeps kibarin.ini and kbr.dat. In order:
//  1. the folder chosen with --data-dir, or else in KIBARIN_DATA_DIR, created when missing (for
//     its owner alone, but inside a group-writable folder for that group as well: a class's
//     folder, usable by every account of the group);
//  2. the program folder, while it can be written (a build folder, a copy of the program that a
//     user unpacked), so such a folder keeps its files where they always were; never an installed
//     program's share/kibarin folder;
//  3. the user's own data folder, $XDG_DATA_HOME/kibarin (~/.local/share/kibarin), created with
//     permissions for its owner only; this is where an installed program keeps its data.
// A chosen folder is used even when it cannot be written: data put anywhere else would be lost
// to the class or test that chose it. The user is then told, as when no folder can be written.
namespace DataFolder {

inline constexpr char kEnvironmentVariable[] = "KIBARIN_DATA_DIR";
// The closing sentence of the start-up message when nothing can be written: true only while a user
// is registered already (Startup says otherwise when none is).
inline const QString kPractiseAnyway =
    QStringLiteral("このまま練習できますが、ユーザー登録と成績は保存されません。");

// The folder from the command line, else from the environment; empty when neither names one.
QString chosen(const QString& fromCommandLine);

// $XDG_DATA_HOME/kibarin, without a closing '/'.
QString userFolder();

struct Probe
{
    bool writable = false;
    QString reason; // why not, in Japanese; empty when writable
};

// "Writable" means a file can be made there: a probe file is created and removed again. Permission
// bits alone do not tell, since the file system may be mounted read-only, full, or lie about them
// (network and removable file systems), and the superuser passes every permission check.
Probe probe(const QString& folder);

struct Resolution
{
    QString folder; // ending in '/'
    bool writable = false;
    QString problem; // the start-up message when nothing can be written there; empty otherwise
};

// programFolder and userFolder as above (programFolder empty when the program's files may hold no
// data); chosenFolder empty when none was chosen.
Resolution resolve(const QString& programFolder, const QString& chosenFolder, const QString& userFolder);

} // namespace DataFolder
