/*
 * Checks how the texts chosen in the position setup become run settings in AppState.
 * ConfirmPositionSetup takes a row group and a time mode: a known group sets the key range and
 * course and confirms, while an unknown one shows a warning and leaves the state as it was. An
 * unknown time text is no error and keeps the mode already set.
 */
#include "app/AppState.h"
#include "position/PositionSetup.h"
#include "support/CoreSupport.h"

#include <QTest>

class tst_PositionSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowGroupSetsRangeAndCourse_data();
    void rowGroupSetsRangeAndCourse();
    void timeModeText_data();
    void timeModeText();
    void noGroupWarnsAndChangesNothing_data();
    void noGroupWarnsAndChangesNothing();
};

void tst_PositionSetup::rowGroupSetsRangeAndCourse_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("lastKey");
    QTest::addColumn<int>("course");

    // Ranges follow the 47-key layout: number row 1 to 13, upper row 14 to 25, home row 26 to 37,
    // lower row 38 to 47. Combined groups join neighbouring rows, so two numbers describe them:
    // home and upper is 14 to 37. Course numbers do not follow the key order.
    QTest::newRow("home row") << QStringLiteral("ホームポジション") << 26 << 37 << 0;
    QTest::newRow("upper row") << QStringLiteral("上一段") << 14 << 25 << 1;
    QTest::newRow("lower row") << QStringLiteral("下一段") << 38 << 47 << 2;
    QTest::newRow("all rows") << QStringLiteral("全段") << 1 << 47 << 3;
    QTest::newRow("number row") << QStringLiteral("最上段") << 1 << 13 << 4;
    QTest::newRow("home and upper") << QStringLiteral("ホーム＋上一段") << 14 << 37 << 5;
    QTest::newRow("home and lower") << QStringLiteral("ホーム＋下一段") << 26 << 47 << 6;
    QTest::newRow("home, upper and lower") << QStringLiteral("ホーム＋上一段＋下一段") << 14 << 47 << 7;
}

void tst_PositionSetup::rowGroupSetsRangeAndCourse()
{
    QFETCH(QString, group);
    QFETCH(int, firstKey);
    QFETCH(int, lastKey);
    QFETCH(int, course);

    AppState state;
    FakeMessageBoxes boxes;
    PositionSetup setup(state, boxes);
    QCOMPARE(setup.ConfirmPositionSetup(group, QStringLiteral("３０秒モード")), SetupOutcome::Confirmed);
    QCOMPARE(state.FirstKey, firstKey);
    QCOMPARE(state.LastKey, lastKey);
    QCOMPARE(state.CourseNo, course);
    QVERIFY(boxes.shown.isEmpty());
}

void tst_PositionSetup::timeModeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");

    // In the first three rows the previous mode differs from the expected one, so a call that
    // wrote nothing would fail.
    QTest::newRow("30 seconds") << QStringLiteral("３０秒モード") << 2 << 0;
    QTest::newRow("one minute") << QStringLiteral("１分モード") << 0 << 1;
    QTest::newRow("unlimited") << QStringLiteral("無制限") << 0 << 2;
    // The text must match exactly: one extra letter, or half-width digits in the next row, leaves
    // the mode alone.
    QTest::newRow("edited text keeps one minute") << QStringLiteral("１分モードx") << 1 << 1;
    QTest::newRow("edited text keeps unlimited") << QStringLiteral("30秒モード") << 2 << 2;
    QTest::newRow("empty text keeps the mode") << QString() << 1 << 1;
}

void tst_PositionSetup::timeModeText()
{
    QFETCH(QString, text);
    QFETCH(int, previousMode);
    QFETCH(int, mode);

    AppState state;
    state.TimeMode = static_cast<TimeModeValue>(previousMode);
    FakeMessageBoxes boxes;
    PositionSetup setup(state, boxes);
    // The outcome stays Confirmed even where the time text is not recognised.
    QCOMPARE(setup.ConfirmPositionSetup(QStringLiteral("最上段"), text), SetupOutcome::Confirmed);
    QCOMPARE(state.TimeMode, static_cast<TimeModeValue>(mode));
}

void tst_PositionSetup::noGroupWarnsAndChangesNothing_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("nothing selected") << QString();
    // This is the beginning of valid group names, which shows that a partial match is refused.
    QTest::newRow("text of no row group") << QStringLiteral("ホーム");
}

void tst_PositionSetup::noGroupWarnsAndChangesNothing()
{
    QFETCH(QString, group);

    AppState state;
    state.FirstKey = 14;
    state.LastKey = 25;
    state.CourseNo = 1;
    state.TimeMode = TimeModeValue::Minute;
    FakeMessageBoxes boxes;
    PositionSetup setup(state, boxes);
    // The time text is a valid one, so a mode that is still Minute afterwards proves that nothing
    // is written when the group is refused.
    QCOMPARE(setup.ConfirmPositionSetup(group, QStringLiteral("無制限")), SetupOutcome::NoGroupChosen);

    // A failed comparison leaves the test here, so first() below is never called on an empty list.
    QCOMPARE(boxes.shown.size(), 1);
    const MessageBoxRequest& box = boxes.shown.first();
    QCOMPARE(box.text, QStringLiteral("練習したいポジションを\r\n選んでください"));
    QCOMPARE(box.title, QStringLiteral("練習ポジション"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QCOMPARE(state.FirstKey, 14);
    QCOMPARE(state.LastKey, 25);
    QCOMPARE(state.CourseNo, 1);
    QCOMPARE(state.TimeMode, TimeModeValue::Minute);
}

QTEST_GUILESS_MAIN(tst_PositionSetup)
#include "tst_PositionSetup.moc"
