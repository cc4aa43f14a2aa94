#include "options/OptionsStore.h"

#include "app/AppState.h"
#include "settings/OwnSettingsFile.h"

#include <QSettings>

#include <algorithm>

namespace OptionsStore {

namespace {

const QString kMissSound = QStringLiteral("Practice/MissSound");
const QString kSpeakGuide = QStringLiteral("Practice/SpeakGuide");
const QString kKeepHistory = QStringLiteral("History/Keep");
const QString kKunreiGuide = QStringLiteral("Japanese/KunreiGuide");
const QString kSingleFinalN = QStringLiteral("Japanese/SingleFinalN");

bool flag(const QSettings& file, const QString& key, bool fallback)
{
    const QString value = file.value(key).toString().trimmed().toLower();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return fallback;
}

// Whether the file on disk now holds every value of written. QSettings writes over a file it
// could not parse (dropping what it did not understand) yet still reports the parse error after
// sync, so only the file itself tells whether the options were saved.
bool onDisk(const QSettings& written)
{
    if (!OwnSettingsFile::canRead(written.fileName()))
        return false;
    const QSettings stored(written.fileName(), QSettings::IniFormat);
    if (stored.status() != QSettings::NoError)
        return false;
    const QStringList keys = written.allKeys();
    return std::all_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
        return stored.contains(key) && stored.value(key).toString() == written.value(key).toString();
    });
}

} // namespace

QString path(const QString& dataDir)
{
    return dataDir + QStringLiteral("options.ini");
}

void load(AppState& state)
{
    const AppState defaults;
    state.MissSound = defaults.MissSound;
    state.KeepHistory = defaults.KeepHistory;
    state.SpeakGuide = defaults.SpeakGuide;
    state.KunreiGuide = defaults.KunreiGuide;
    state.SingleFinalN = defaults.SingleFinalN;
    const QString file = path(state.DataDir);
    if (state.DataDir.isEmpty() || !OwnSettingsFile::canRead(file))
        return;
    const QSettings options(file, QSettings::IniFormat);
    if (options.status() != QSettings::NoError)
        return;
    state.MissSound = flag(options, kMissSound, defaults.MissSound);
    state.KeepHistory = flag(options, kKeepHistory, defaults.KeepHistory);
    state.SpeakGuide = flag(options, kSpeakGuide, defaults.SpeakGuide);
    state.KunreiGuide = flag(options, kKunreiGuide, defaults.KunreiGuide);
    state.SingleFinalN = flag(options, kSingleFinalN, defaults.SingleFinalN);
}

bool save(const AppState& state)
{
    if (state.DataDir.isEmpty())
        return false;
    // A file already there is read back before it is replaced.
    if (!OwnSettingsFile::canWrite(path(state.DataDir)))
        return false;
    QSettings options(path(state.DataDir), QSettings::IniFormat);
    options.setValue(kMissSound, state.MissSound);
    options.setValue(kKeepHistory, state.KeepHistory);
    options.setValue(kSpeakGuide, state.SpeakGuide);
    options.setValue(kKunreiGuide, state.KunreiGuide);
    options.setValue(kSingleFinalN, state.SingleFinalN);
    options.sync();
    return options.status() == QSettings::NoError || onDisk(options);
}

} // namespace OptionsStore
