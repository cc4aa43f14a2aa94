// The writer that ./scripts/crashtest kills at random moments, and the checks it makes between
// the kills. Version n of the settings file is what writing n after version n - 1 gives:
//   kibarin_crashwriter write <file>      opens the store (as the program does at its start) and
//                                         writes versions n + 1, n + 2, ... until it is killed
//   kibarin_crashwriter check <file> <n>  exits 0 when the file is version n or later, printing
//                                         its number; 1 when it is anything else
//   kibarin_crashwriter open <file>       only opens the store
#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// A file large enough that a kill often lands in the middle of writing it.
QString padding(int n)
{
    return QString(200 + n % 50, QChar(u'a' + n % 26));
}

QList<SettingWrite> version(int n)
{
    QList<SettingWrite> writes{{QStringLiteral("COUNT"), QStringLiteral("N"), QString::number(n)}};
    for (int user = 0; user < 200; ++user)
        writes.append({QStringLiteral("user%1").arg(user), QStringLiteral("PAD"), padding(n + user)});
    return writes;
}

// The bytes of version n: every version writes the same keys, so this is the file a fresh
// store gets from writing version n into an empty file.
QByteArray expectedBytes(int n, const QString& scratch)
{
    QFile::remove(scratch);
    SettingsStore store(scratch);
    if (store.WriteSettings(version(n)) != WriteResult::Written)
        return {};
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const QString path = QFile::decodeName(argv[2]);
    // Only opening the store clears away what killed writers left; the check must see it all.
    SettingsStore store(path);
    if (std::strcmp(argv[1], "open") == 0 || std::strcmp(argv[1], "write") == 0)
        store.setPath(path);
    if (std::strcmp(argv[1], "open") == 0)
        return 0;
    if (std::strcmp(argv[1], "write") == 0) {
        int n = store.ReadUserNumber(QStringLiteral("COUNT"), QStringLiteral("N"));
        for (;;) {
            if (store.WriteSettings(version(++n)) != WriteResult::Written)
                return 1;
        }
    }
    if (std::strcmp(argv[1], "check") == 0 && argc == 4) {
        const int previous = std::atoi(argv[3]);
        const int n = store.ReadUserNumber(QStringLiteral("COUNT"), QStringLiteral("N"));
        QFile file(path);
        if (n < previous || !file.open(QIODevice::ReadOnly)) {
            std::printf("bad %d\n", n);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        if (bytes != expectedBytes(n, path + QStringLiteral(".expected"))) {
            std::printf("bad %d\n", n);
            return 1;
        }
        QFile::remove(path + QStringLiteral(".expected"));
        std::printf("%d\n", n);
        return 0;
    }
    return 2;
}
