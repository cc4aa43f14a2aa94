#pragma once

#include "history/PostgresAddress.h"

#include <QString>
#include <QStringList>

struct AppState;

// Where the history is kept and the PC's class, in the [HistoryServer] and [Class] groups of
// options.ini. A school sets them once for every account in the system-wide options file
// (kibarin/options.ini in $XDG_CONFIG_DIRS, /etc/xdg by default); a group in the user's own file
// replaces that group of the system-wide one. No password is ever kept: libpq finds it, or the
// program asks for it once per run.
namespace ServerOptions {

struct Values
{
    bool useServer = false;
    PostgresAddress address;
    QString className;
    QString schoolName; // [Class] School: for the certificates; set by the school, never by the dialog
};

// The system-wide files, most important first, as $XDG_CONFIG_DIRS lists their folders.
QStringList systemPaths();

// The values of the system-wide files and then of the user's file (dataDir's options.ini).
Values read(const QString& dataDir, const QStringList& systemFiles = systemPaths());

// Fills state.HistoryServer and state.ClassName from the command line or environment where they
// chose, else from the files.
void load(AppState& state, const QStringList& systemFiles = systemPaths());

// Writes both groups into the user's file; false when it could not be written.
bool save(const QString& dataDir, const Values& values);

} // namespace ServerOptions
