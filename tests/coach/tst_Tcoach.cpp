/*
 * Drives the Tcoach dialog through keyboard and mouse input and checks what it leaves in the
 * fixture. The data-driven test walks from the key list to the time choice and on to confirmation,
 * then reads the course, the time mode and the window requested from the navigator. The other test
 * confirms with nothing chosen and expects one message and no new window. Each run builds its own
 * ServicesFixture, so no state carries over.
 */
#include "coach/Tcoach.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using TestSupport::typeToFocus;

class tst_Tcoach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choosesTheKeysAndTheTime_data();
    void choosesTheKeysAndTheTime();
    void okWithoutKeysWarnsAndStays();
};

void tst_Tcoach::choosesTheKeysAndTheTime_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("modeDowns");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("mode");
    // The list starts with no current row, so the first Down lands on row 0: downs is family + 1,
    // while modeDowns counts from the preselected 30 seconds.
    QTest::newRow("position and word keys, 30 s") << 1 << 0 << 0 << int(TimeModeValue::Seconds30);
    QTest::newRow("romaji, one minute") << 2 << 1 << 1 << int(TimeModeValue::Minute);
    QTest::newRow("kana, unlimited") << 3 << 2 << 2 << int(TimeModeValue::Unlimited);
    QTest::newRow("words, 30 s") << 4 << 0 << 3 << int(TimeModeValue::Seconds30);
}

void tst_Tcoach::choosesTheKeysAndTheTime()
{
    QFETCH(int, downs);
    QFETCH(int, modeDowns);
    QFETCH(int, family);
    QFETCH(int, mode);
    ServicesFixture f;
    QPointer<Tcoach> dialog = TestSupport::openShown(new Tcoach(f.services));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("苦手克服練習"));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(0)->text(), QStringLiteral("ポジション・単語のキー"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("ローマ字"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("かな"));
    QCOMPARE(list->item(3)->text(), QStringLiteral("単語（ポジション・単語のキー）"));
    QCOMPARE(TestSupport::childrenOutside(*dialog, 3), QStringList());
    for (int i = 0; i < downs; ++i)
        typeToFocus(Qt::Key_Down);
    // Focus must already be in the list; this Return moves it to the time choice, where the next
    // Downs count.
    typeToFocus(Qt::Key_Return);
    for (int i = 0; i < modeDowns; ++i)
        typeToFocus(Qt::Key_Down);
    typeToFocus(Qt::Key_Return);
    typeToFocus(Qt::Key_Return);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::CoachRun});
    QCOMPARE(f.state.CourseNo, family);
    QCOMPARE(int(f.state.TimeMode), mode);
    // The dialog deletes itself, possibly only once events run, so the check polls until the
    // QPointer clears.
    QTRY_VERIFY(dialog.isNull());
}

void tst_Tcoach::okWithoutKeysWarnsAndStays()
{
    ServicesFixture f;
    QPointer<Tcoach> dialog = TestSupport::openShown(new Tcoach(f.services));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("command1")), Qt::LeftButton);
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("練習するキーを\r\n選んでください"));
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QListWidget*>(QStringLiteral("List1")));
    QVERIFY(f.navigator.shownWindows.isEmpty());
    // The refused dialog is still open, so the test must free it, while the fixture it uses still
    // exists.
    delete dialog;
}

QTEST_MAIN(tst_Tcoach)
#include "tst_Tcoach.moc"
