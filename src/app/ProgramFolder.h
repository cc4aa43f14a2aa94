#pragma once

#include <QString>

// Where the program's own files (word lists, pictures, help) are: beside the executable in a build
// or portable folder, or in ../share/kibarin/ for an installed program (bin/kibarin next to
// share/kibarin/, so an installation can be moved as a whole). Only these read-only files; where
// kibarin.ini and kbr.dat go is decided at start-up.
namespace ProgramFolder {

// executableFolder is the folder the running executable lies in. The result ends in '/'. A
// folder without the program's files beside the executable and without a share folder is
// returned as given, so the missing files are reported as they would be beside the executable.
QString locate(const QString& executableFolder);

} // namespace ProgramFolder
