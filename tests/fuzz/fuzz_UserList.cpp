// The user list on any file: one entry per line, each without surrounding blanks or line ends and
// no longer than a name.
#include "FuzzTarget.h"

#include "app/AppState.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"

#include <QFile>
#include <QTemporaryDir>

// Writes the input to kbr.dat in a temporary folder, lets a UserRegistry whose AppState points
// there read the names, and checks their number and shape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder serves all inputs of the process, so each call has to truncate the file the last
    // one left.
    static QTemporaryDir folder;
    AppState state;
    state.AppDir = folder.path() + QLatin1Char('/');
    state.DataDir = state.AppDir;
    SettingsStore settings(state.AppDir + QStringLiteral("kibarin.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        // Leaving this block closes the file, which flushes the buffered bytes before
        // ReadUserNames runs.
        QFile file(state.AppDir + QStringLiteral("kbr.dat"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const QStringList names = UserRegistry(state, settings).ReadUserNames();
    // A last line without a line feed still counts, and so does a blank one: "a\n\nb" gives 2 + 1
    // = 3, "a\n" gives 1.
    const qsizetype lines = bytes.isEmpty() ? 0 : bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1);
    FUZZ_CHECK(names.size() == lines);
    for (const QString& name : names) {
        FUZZ_CHECK(name.size() <= UserRegistry::kNameLimit);
        FUZZ_CHECK(!name.contains(u'\n'));
        if (!name.isEmpty()) {
            FUZZ_CHECK(name.front() != u' ' && name.front() != u'\t');
            FUZZ_CHECK(name.back() != u' ' && name.back() != u'\t');
        }
    }
    return 0;
}
