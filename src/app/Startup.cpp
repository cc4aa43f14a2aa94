#include "app/Startup.h"

#include "app/AppState.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace Startup {

QString folderWithSeparator(const QString& folder)
{
    QString result = QDir::fromNativeSeparators(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

void run(AppState& state, SettingsStore& settings, const QString& programFolder)
{
    state.CrLf = QStringLiteral("\r\n");
    state.AppDir = folderWithSeparator(programFolder);
    state.DataDir = state.AppDir;
    state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
    settings.setPath(state.SettingsPath);
    // Any file already there is left as it is, even an empty one.
    if (!QFileInfo::exists(state.SettingsPath))
        settings.SeedSettingsFile();
    state.ElapsedSeconds = 0;
    state.AfterSignIn = 0;
    state.ScoreView = 0;
}

} // namespace Startup
