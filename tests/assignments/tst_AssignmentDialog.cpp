#include "assignments/AssignmentDialog.h"

#include "japanese/JapaneseList.h"
#include "look/AccessibleRoles.h"
#include "report/ReportFigures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

const QStringList kLevels{QStringLiteral("10級"), QStringLiteral("9級"), QStringLiteral("5級")};

// What a teacher opens the dialog on for a new assignment: its uid and class given, the days of
// the week ahead.
Assignment blank()
{
    Assignment a;
    a.uid = QStringLiteral("0f8e2a7c-5b1d-4c3e-9a6f-2d7b8c9e0a1b");
    a.className = QStringLiteral("1年2組");
    a.firstDay = QDate(2024, 4, 8);
    a.lastDay = QDate(2024, 4, 14);
    return a;
}

template <class Control> Control* control(const QWidget& dialog, const char* name)
{
    return dialog.findChild<Control*>(QString::fromLatin1(name));
}

// Typed key by key as an input method hands its text over, Japanese included.
void type(QWidget* control, const QString& text)
{
    control->setFocus();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(control, &release);
    }
}

void choose(QComboBox* box, const QVariant& data)
{
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    box->setCurrentIndex(index);
}

void clickOk(AssignmentDialog& dialog)
{
    QTest::mouseClick(control<QPushButton>(dialog, "AssignmentOk"), Qt::LeftButton);
}

// "drill/course/way list mode goal target level first..last closed"
QString fieldsOf(const Assignment& a)
{
    return QStringLiteral("%1 %2/%3/%4 [%5] mode=%6 goal=%7 target=%8 level=%9 %10..%11 %12")
        .arg(a.title)
        .arg(int(a.drill))
        .arg(a.course)
        .arg(a.inputWay)
        .arg(a.listName)
        .arg(a.timeMode)
        .arg(int(a.goal))
        .arg(a.target)
        .arg(a.level, a.firstDay.toString(Qt::ISODate), a.lastDay.toString(Qt::ISODate))
        .arg(a.closed ? QStringLiteral("closed") : QStringLiteral("open"));
}

} // namespace

class tst_AssignmentDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AccessibleRoles::install(); }
    void cleanup() { TestSupport::deleteAllWindows(); }
    void makesTheAssignmentItsFieldsSay_data();
    void makesTheAssignmentItsFieldsSay();
    void showsTheAssignmentItIsGiven();
    void refusesAnIncompleteOne_data();
    void refusesAnIncompleteOne();
    void asksModalUntilClosed_data();
    void asksModalUntilClosed();
};

void tst_AssignmentDialog::makesTheAssignmentItsFieldsSay_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("drill");
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("goal");
    QTest::addColumn<QString>("target"); // typed; empty: left alone (disabled for a level)
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("made");
    const QString kana3 = JapaneseList::Table[3].listName.toString();
    QTest::newRow("three runs of a row group in one minute")
        << QStringLiteral("  今週の練習 ") << int(Drill::Position) << 2 << 1 << int(AssignmentGoal::Runs)
        << QStringLiteral("3") << QString() << false
        << QStringLiteral("今週の練習 0/2/0 [] mode=1 goal=0 target=3 level= 2024-04-08..2024-04-14 open");
    QTest::newRow("a score in a word list, closed")
        << QStringLiteral("単語200点") << int(Drill::Word) << 4 << 0 << int(AssignmentGoal::Score)
        << QStringLiteral("200") << QString() << true
        << QStringLiteral("単語200点 1/4/0 [] mode=0 goal=1 target=200 level= 2024-04-08..2024-04-14 closed");
    // The Japanese drill's course is its list × 2 + input way: the fourth list in かな.
    QTest::newRow("a speed in a Japanese list typed in kana")
        << QStringLiteral("かなで速く") << int(Drill::Japanese) << 7 << 1 << int(AssignmentGoal::Speed)
        << QStringLiteral("45") << QString() << false
        << QStringLiteral("かなで速く 2/7/1 [%1] mode=1 goal=2 target=45 level= 2024-04-08..2024-04-14 open")
               .arg(kana3);
    QTest::newRow("a level to pass")
        << QStringLiteral("5級に挑戦") << int(Drill::Position) << 5 << 1 << int(AssignmentGoal::Level)
        << QString() << QStringLiteral("5級") << false
        << QStringLiteral("5級に挑戦 0/5/0 [] mode=1 goal=3 target=1 level=5級 2024-04-08..2024-04-14 open");
}

void tst_AssignmentDialog::makesTheAssignmentItsFieldsSay()
{
    QFETCH(QString, title);
    QFETCH(int, drill);
    QFETCH(int, course);
    QFETCH(int, mode);
    QFETCH(int, goal);
    QFETCH(QString, target);
    QFETCH(QString, level);
    QFETCH(bool, closed);
    QFETCH(QString, made);
    AssignmentDialog dialog(blank(), kLevels);
    QVERIFY(TestSupport::showActive(dialog));
    type(control<QLineEdit>(dialog, "AssignmentTitle"), title);
    choose(control<QComboBox>(dialog, "AssignmentDrill"), drill);
    choose(control<QComboBox>(dialog, "AssignmentCourse"), course);
    choose(control<QComboBox>(dialog, "AssignmentMode"), mode);
    control<QComboBox>(dialog, "AssignmentGoal")->setCurrentIndex(goal);
    auto* number = control<QSpinBox>(dialog, "AssignmentTarget");
    auto* levels = control<QComboBox>(dialog, "AssignmentLevel");
    // Only the field the goal needs can be set.
    QCOMPARE(number->isEnabled(), goal != int(AssignmentGoal::Level));
    QCOMPARE(levels->isEnabled(), goal == int(AssignmentGoal::Level));
    if (!target.isEmpty()) {
        number->selectAll();
        QTest::keyClicks(number, target);
    }
    if (!level.isEmpty())
        levels->setCurrentIndex(levels->findText(level));
    if (closed)
        QTest::keyClick(control<QCheckBox>(dialog, "AssignmentClosed"), Qt::Key_Space);
    clickOk(dialog);
    QVERIFY(dialog.isAccepted());
    QVERIFY(!dialog.isVisible());
    const Assignment a = dialog.assignment();
    QCOMPARE(fieldsOf(a), made);
    QCOMPARE(a.uid, blank().uid);
    QCOMPARE(a.className, blank().className);
}

void tst_AssignmentDialog::showsTheAssignmentItIsGiven()
{
    // Editing: the fields show the assignment, which comes back as it was when nothing is changed,
    // the course too although the drill's list of courses is filled in anew.
    Assignment given = blank();
    given.title = QStringLiteral("ローマ字で8級");
    given.drill = Drill::Japanese;
    given.course = 5;
    given.inputWay = 1;
    given.listName = JapaneseList::Table[2].listName.toString();
    given.timeMode = 1;
    given.goal = AssignmentGoal::Level;
    given.level = QStringLiteral("9級");
    given.closed = true;
    AssignmentDialog dialog(given, kLevels);
    QVERIFY(TestSupport::showActive(dialog));
    QCOMPARE(control<QComboBox>(dialog, "AssignmentCourse")->currentText(),
             ReportFigures::courseName(Drill::Japanese, 5));
    QCOMPARE(control<QComboBox>(dialog, "AssignmentLevel")->currentText(), QStringLiteral("9級"));
    clickOk(dialog);
    QVERIFY(dialog.isAccepted());
    QCOMPARE(fieldsOf(dialog.assignment()), fieldsOf(given));
}

void tst_AssignmentDialog::refusesAnIncompleteOne_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("lastDay");
    QTest::addColumn<bool>("levelGoal");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("focused"); // where the dialog puts the cursor to mend it
    const QDate week = blank().lastDay;
    QTest::newRow("no title") << QString() << week << false << kLevels
                              << QStringLiteral("題名を入れてください。")
                              << QStringLiteral("AssignmentTitle");
    QTest::newRow("a title of blanks alone")
        << QStringLiteral(" 　 ") << week << false << kLevels << QStringLiteral("題名を入れてください。")
        << QStringLiteral("AssignmentTitle");
    QTest::newRow("the last day before the first")
        << QStringLiteral("練習") << QDate(2024, 4, 7) << false << kLevels
        << QStringLiteral("最終日は初日と同じか、その後の日にしてください。")
        << QStringLiteral("AssignmentTo");
    QTest::newRow("a level to pass, with no ladder to choose from")
        << QStringLiteral("級") << week << true << QStringList()
        << QStringLiteral("合格する級を選んでください。") << QStringLiteral("AssignmentLevel");
}

void tst_AssignmentDialog::refusesAnIncompleteOne()
{
    QFETCH(QString, title);
    QFETCH(QDate, lastDay);
    QFETCH(bool, levelGoal);
    QFETCH(QStringList, levels);
    QFETCH(QString, problem);
    QFETCH(QString, focused);
    AssignmentDialog dialog(blank(), levels);
    QVERIFY(TestSupport::showActive(dialog));
    type(control<QLineEdit>(dialog, "AssignmentTitle"), title);
    control<QDateEdit>(dialog, "AssignmentTo")->setDate(lastDay);
    if (levelGoal)
        control<QComboBox>(dialog, "AssignmentGoal")->setCurrentIndex(int(AssignmentGoal::Level));
    clickOk(dialog);
    // Still open, saying what is missing, the cursor where it is mended.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isAccepted());
    QCOMPARE(TestSupport::labelText(&dialog, "AssignmentProblem"), problem);
    // An alert, which a screen reader says when it appears.
    QAccessibleInterface* note =
        QAccessible::queryAccessibleInterface(control<QLabel>(dialog, "AssignmentProblem"));
    QVERIFY(note);
    QCOMPARE(note->role(), QAccessible::AlertMessage);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);

    // Mended, it is taken.
    if (focused == QStringLiteral("AssignmentTitle"))
        type(control<QLineEdit>(dialog, "AssignmentTitle"), QStringLiteral("読み"));
    else if (focused == QStringLiteral("AssignmentTo"))
        control<QDateEdit>(dialog, "AssignmentTo")->setDate(blank().firstDay);
    else
        control<QComboBox>(dialog, "AssignmentGoal")->setCurrentIndex(int(AssignmentGoal::Runs));
    clickOk(dialog);
    QVERIFY(dialog.isAccepted());
}

void tst_AssignmentDialog::asksModalUntilClosed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter presses OK") << QStringLiteral("enter") << true;
    QTest::newRow("Escape presses ｷｬﾝｾﾙ") << QStringLiteral("escape") << false;
    // Alt+F4: the window system's close is ｷｬﾝｾﾙ too, and ends the wait.
    QTest::newRow("closed by the window system") << QStringLiteral("close") << false;
}

void tst_AssignmentDialog::asksModalUntilClosed()
{
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    Assignment given = blank();
    given.title = QStringLiteral("今週の練習");
    AssignmentDialog dialog(given, kLevels);
    bool wasModal = false;
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = dialog.isVisible() && dialog.isModal();
        if (how == QStringLiteral("close"))
            dialog.close();
        else
            QTest::keyClick(control<QLineEdit>(dialog, "AssignmentTitle"),
                            how == QStringLiteral("enter") ? Qt::Key_Return : Qt::Key_Escape);
    });
    QCOMPARE(dialog.ask(), accepted);
    QVERIFY(wasModal);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.assignment().title, given.title);
}

QTEST_MAIN(tst_AssignmentDialog)
#include "tst_AssignmentDialog.moc"
