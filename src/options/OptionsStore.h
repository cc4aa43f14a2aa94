#pragma once

#include <QString>

struct AppState;

// The program's own options (AppState::MissSound, SpeakGuide, KeepHistory, KunreiGuide, SingleFinalN), kept
// in options.ini in the data folder and never in kibarin.ini. Without a readable file every option keeps its
// default, which is the program's behaviour without options.
namespace OptionsStore {

QString path(const QString& dataDir);

// Reads the options file of state.DataDir into the state; a missing, unreadable or malformed
// file, or a value that is neither true nor false, leaves the option at its default.
void load(AppState& state);

// Writes every option; true exactly when the file on disk holds them afterwards (a damaged file is
// written over, and then holds them).
bool save(const AppState& state);

} // namespace OptionsStore
