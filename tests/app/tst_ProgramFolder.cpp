/*
 * Checks how the folder with the program's files is found from the folder of its executable. Each
 * row lists folders to make under a fresh temporary root, and the test compares the located path
 * with the expected one, which ends in a separator in every row.
 */
#include "app/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class tst_ProgramFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesBesideOrInShare_data();
    void filesBesideOrInShare();
};

void tst_ProgramFolder::filesBesideOrInShare_data()
{
    // Folders made under a temporary root; the executable lies in "exe".
    QTest::addColumn<QStringList>("folders");
    // Both paths are relative to the temporary root, which the test puts in front of them.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build folder: the files beside the executable")
        << QStringList{QStringLiteral("build/kibarin/assets")} << QStringLiteral("build/kibarin")
        << QStringLiteral("build/kibarin/");
    QTest::newRow("installed: bin beside share/kibarin")
        << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/kibarin/assets")}
        << QStringLiteral("usr/bin") << QStringLiteral("usr/share/kibarin/");
    // The trailing separator must not spoil the step up to the parent: opt/bin/ still leads to
    // opt/share/kibarin/.
    QTest::newRow("given with a separator")
        << QStringList{QStringLiteral("opt/bin"), QStringLiteral("opt/share/kibarin/assets")}
        << QStringLiteral("opt/bin/") << QStringLiteral("opt/share/kibarin/");
    QTest::newRow("files beside win over a share folder")
        << QStringList{QStringLiteral("p/bin/assets"), QStringLiteral("p/share/kibarin/assets")}
        << QStringLiteral("p/bin") << QStringLiteral("p/bin/");
    // Here share/kibarin exists but holds no assets folder, so the answer falls back to q/bin/.
    QTest::newRow("a share folder without the pictures is not the program's")
        << QStringList{QStringLiteral("q/bin"), QStringLiteral("q/share/kibarin")} << QStringLiteral("q/bin")
        << QStringLiteral("q/bin/");
    QTest::newRow("nowhere: the executable's folder")
        << QStringList{QStringLiteral("r/bin")} << QStringLiteral("r/bin") << QStringLiteral("r/bin/");
}

void tst_ProgramFolder::filesBesideOrInShare()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // mkpath makes missing parents too, so usr/share/kibarin/assets needs no entries for the
    // folders above it.
    for (const QString& folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    const QString base = root.path() + u'/';
    QCOMPARE(ProgramFolder::locate(base + executable), base + expected);
}

QTEST_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
