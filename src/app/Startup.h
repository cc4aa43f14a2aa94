#pragma once

#include <QString>

struct AppState;
class SettingsStore;

// What the title window does once per program run before it is first shown: fix the program
// folder and the settings file path, create the settings file on the first start and clear the
// counters that must start at zero.
namespace Startup {

// The folder with exactly one trailing '/', so a root folder gets no second separator.
QString folderWithSeparator(const QString& folder);

void run(AppState& state, SettingsStore& settings, const QString& programFolder);

} // namespace Startup
