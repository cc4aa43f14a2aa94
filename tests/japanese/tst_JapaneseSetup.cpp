/*
 * Runs JapaneseSetup::Start with a list name, an input way and a time mode, and checks what it
 * leaves in AppState. A usable choice fills the items, course number and time mode without a
 * message box; a refused one shows a box and leaves the state as it was. Every test builds its own
 * state over temporary folders and a fake box recorder, so no real user list is read or changed.
 */
#include "japanese/JapaneseSetup.h"

#include "app/AppState.h"
#include "japanese/JapaneseList.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class tst_JapaneseSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShippedListStartsBothWays_data();
    void everyShippedListStartsBothWays();
    void registeredListIsTheDataFolders();
    void unusableChoiceChangesNothing();
};

// Makes two rows for each shipped list, input way 0 for romaji and 1 for kana. The registered list
// is left out because its file is the user's and need not exist.
void tst_JapaneseSetup::everyShippedListStartsBothWays_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("inputWay");
    for (int list = 0; list < int(JapaneseList::Table.size()); ++list) {
        if (list == JapaneseList::kRegisteredList)
            continue;
        for (int way : {0, 1})
            QTest::addRow("%s %s", qPrintable(JapaneseList::Table[size_t(list)].listName.toString()),
                          way ? "kana" : "romaji")
                << list << way;
    }
}

void tst_JapaneseSetup::everyShippedListStartsBothWays()
{
    QFETCH(int, list);
    QFETCH(int, inputWay);
    AppState state;
    // The slash is added because file names are appended straight to AppDir.
    state.AppDir = qEnvironmentVariable("KIBARIN_APP_DIR") + u'/';
    QTemporaryDir data;
    state.DataDir = data.path() + u'/';
    FakeMessageBoxes boxes;
    const QString name = JapaneseList::Table[size_t(list)].listName.toString();

    QCOMPARE(JapaneseSetup(state, boxes).Start(name, inputWay, QStringLiteral("１分モード")),
             JapaneseSetupOutcome::Confirmed);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(state.JapaneseList, name);
    QCOMPARE(state.InputWay, int16_t(inputWay));
    // List and way share one number: list 5 by kana gives 5 * 2 + 1 = 11, and courseName must find
    // the list again from it.
    QCOMPARE(state.CourseNo, int16_t(list * 2 + inputWay));
    QCOMPARE(JapaneseSetup::courseName(state.CourseNo).startsWith(name), true);
    QCOMPARE(state.TimeMode, TimeModeValue::Minute);
    // Some hundreds of items where the source allows; never a handful.
    QVERIFY2(state.JapaneseItems.size() >= 40, qPrintable(QString::number(state.JapaneseItems.size())));
    for (const auto& [written, reading] : state.JapaneseItems)
        QVERIFY(!written.isEmpty() && !reading.isEmpty());
}

void tst_JapaneseSetup::registeredListIsTheDataFolders()
{
    QTemporaryDir program;
    QTemporaryDir data;
    AppState state;
    state.AppDir = program.path() + u'/';
    state.DataDir = data.path() + u'/';
    FakeMessageBoxes boxes;
    const QString registered = JapaneseList::Table[JapaneseList::kRegisteredList].listName.toString();
    // A file of that name in the program folder is not the user's.
    TestSupport::writeFile(state.AppDir + QStringLiteral("nihongo.txt"), QByteArray("犬\tいぬ\n"));
    // The data folder is still empty here, so Start must fail even though the program folder holds
    // a loadable file of the same name.
    QCOMPARE(JapaneseSetup(state, boxes).Start(registered, 0, QStringLiteral("無制限")),
             JapaneseSetupOutcome::ListNotUsable);
    QCOMPARE(boxes.shown.size(), 1);
    // The message ends with the full path in the platform's own separators, which tells the user
    // where the file is expected.
    QVERIFY2(
        boxes.shown[0].text.endsWith(QDir::toNativeSeparators(state.DataDir + QStringLiteral("nihongo.txt"))),
        qPrintable(boxes.shown[0].text));

    // With the file now in the data folder, the same choice succeeds; 猫 instead of 犬 proves which
    // of the two files was read.
    TestSupport::writeFile(state.DataDir + QStringLiteral("nihongo.txt"), QByteArray("猫\tねこ\n"));
    QCOMPARE(JapaneseSetup(state, boxes).Start(registered, 1, QStringLiteral("無制限")),
             JapaneseSetupOutcome::Confirmed);
    QCOMPARE(state.JapaneseItems,
             (QList<QPair<QString, QString>>{{QStringLiteral("猫"), QStringLiteral("ねこ")}}));
    QCOMPARE(state.CourseNo, int16_t(JapaneseList::kRegisteredList * 2 + 1));
    QCOMPARE(state.TimeMode, TimeModeValue::Unlimited);
}

void tst_JapaneseSetup::unusableChoiceChangesNothing()
{
    QTemporaryDir program;
    AppState state;
    state.AppDir = program.path() + u'/';
    state.DataDir = state.AppDir;
    // Values unlike the defaults are put in first, so a Start that writes part of its result
    // before failing would be noticed.
    state.JapaneseList = QStringLiteral("前のリスト");
    state.CourseNo = 3;
    FakeMessageBoxes boxes;

    // An empty name is refused before any file matters, with its own outcome and text.
    QCOMPARE(JapaneseSetup(state, boxes).Start(QString(), 0, QStringLiteral("無制限")),
             JapaneseSetupOutcome::NoListChosen);
    QCOMPARE(boxes.shown.last().text, QStringLiteral("練習したいリストを\r\n選んでください"));
    QCOMPARE(boxes.shown.last().title, QStringLiteral("日本語入力練習"));

    // A list whose file holds no usable line.
    QDir(program.path()).mkdir(QStringLiteral("japanese"));
    // The file exists and is valid text but has no items, so the refusal comes from its content
    // and not from its absence.
    TestSupport::writeFile(state.AppDir + QStringLiteral("japanese/proverbs.txt"),
                           QByteArray("# only a note\n"));
    QCOMPARE(JapaneseSetup(state, boxes).Start(QStringLiteral("ことわざ"), 1, QStringLiteral("無制限")),
             JapaneseSetupOutcome::ListNotUsable);
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown.last().icon, BoxIcon::Warning);
    QCOMPARE(state.JapaneseList, QStringLiteral("前のリスト"));
    QCOMPARE(state.CourseNo, int16_t(3));
    // TimeMode was not set above, so this is its starting value; the refused Starts asked for
    // unlimited time and must not have stored it.
    QCOMPARE(state.TimeMode, TimeModeValue::Seconds30);
    QVERIFY(state.JapaneseItems.isEmpty());
}

QTEST_GUILESS_MAIN(tst_JapaneseSetup)
#include "tst_JapaneseSetup.moc"
