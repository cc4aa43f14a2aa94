/*
 * Makes the state record and the settings store agree on one temporary folder.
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
