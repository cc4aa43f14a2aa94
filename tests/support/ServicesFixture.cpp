/*
 * Points a window test's state and settings store at the fixture's temporary folder; with the
 * built program only the settings file lies there, and DataDir is left as it was.
 */
#include "support/ServicesFixture.h"

QString ServicesFixture::folder() const
{
    return dir.path() + QLatin1Char('/');
}

void ServicesFixture::useFolder()
{
    state.AppDir = folder();
    state.DataDir = folder();
    state.SettingsPath = state.AppDir + QStringLiteral("kibarin.ini");
    settings.setPath(state.SettingsPath);
}

void ServicesFixture::useBuiltProgram(const QByteArray& settingsFile)
{
    state.AppDir = TestSupport::builtAppDir();
    state.SettingsPath = folder() + QStringLiteral("kibarin.ini");
    settings.setPath(state.SettingsPath);
    TestSupport::writeFile(state.SettingsPath, settingsFile);
}
