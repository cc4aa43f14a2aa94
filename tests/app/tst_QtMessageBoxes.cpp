/*
 * Shows real message boxes through QtMessageBoxes and checks their look and the answer a key or a
 * click gives. The call that shows a box blocks until the box closes, so each test first queues a
 * zero-delay timer, which fires inside the box's own event loop. The callback finds the box as the
 * active modal widget, copies what is needed into captured locals and closes it; if it left the
 * box open, the call would not return. The comparisons run afterwards on the copies.
 */
#include "app/QtMessageBoxes.h"
#include "app/ToolkitTexts.h"
#include "look/JapaneseFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

class tst_QtMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheRequestedBox_data();
    void showsTheRequestedBox();
    void questionButtonsAreJapanese();
    void resultColumnsLineUpInAProportionalDesktopFont();
    void aBoxIsAsWideAsItsTitle();
};

namespace {

// What a box looked like while it was open, kept by value because it is read after the box has
// closed.
struct SeenBox
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;
};

} // namespace

void tst_QtMessageBoxes::showsTheRequestedBox_data()
{
    // The first three columns are the request, press is the key, the next three are what the box
    // must show, and answer is what show() must return. Enums travel as int, so the rows cast them
    // and the test casts them back.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<int>("answer");

    QTest::newRow("warning with OK") << int(BoxButtons::Ok) << int(BoxIcon::Warning) << int(BoxAnswer::Ok)
                                     << int(Qt::Key_Return) << int(QMessageBox::Warning)
                                     << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(BoxAnswer::Ok);
    // Esc on a box with a single button counts as that button, so the answer is OK.
    QTest::newRow("result box without icon")
        << int(BoxButtons::Ok) << int(BoxIcon::None) << int(BoxAnswer::Ok) << int(Qt::Key_Escape)
        << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(BoxAnswer::Ok);
    QTest::newRow("notice with the information icon")
        << int(BoxButtons::Ok) << int(BoxIcon::Information) << int(BoxAnswer::Ok) << int(Qt::Key_Return)
        << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
        << int(BoxAnswer::Ok);
    // The default is No, so a hasty Enter does not confirm.
    QTest::newRow("question: Enter answers the default No")
        << int(BoxButtons::YesNo) << int(BoxIcon::Question) << int(BoxAnswer::No) << int(Qt::Key_Return)
        << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
        << int(BoxAnswer::No);
    QTest::newRow("question: Y answers Yes")
        << int(BoxButtons::YesNo) << int(BoxIcon::Question) << int(BoxAnswer::No) << int(Qt::Key_Y)
        << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
        << int(BoxAnswer::Yes);
    // The default is Yes here, so the No can only come from Esc and not from the default button.
    QTest::newRow("question: Esc answers No")
        << int(BoxButtons::YesNo) << int(BoxIcon::Question) << int(BoxAnswer::Yes) << int(Qt::Key_Escape)
        << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
        << int(BoxAnswer::No);
    const int closing = int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QTest::newRow("closing with changes: Enter saves")
        << int(BoxButtons::SaveDiscardCancel) << int(BoxIcon::Question) << int(BoxAnswer::Save)
        << int(Qt::Key_Return) << int(QMessageBox::Question) << closing << int(QMessageBox::Save)
        << int(BoxAnswer::Save);
    // Esc gives Cancel although Save is the default: nothing is saved or thrown away.
    QTest::newRow("closing with changes: Esc stays")
        << int(BoxButtons::SaveDiscardCancel) << int(BoxIcon::Question) << int(BoxAnswer::Save)
        << int(Qt::Key_Escape) << int(QMessageBox::Question) << closing << int(QMessageBox::Save)
        << int(BoxAnswer::Cancel);
}

void tst_QtMessageBoxes::showsTheRequestedBox()
{
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, defaultAnswer);
    QFETCH(int, press);
    QFETCH(int, expectedIcon);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedDefault);
    QFETCH(int, answer);

    SeenBox seen;
    QStringList closingTexts;
    // Tells a box that was never found from one whose values happen to equal the defaults of
    // SeenBox.
    bool found = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        // button() gives null for a button the box lacks, so Save is tested first; only the
        // closing box has it, along with the other two.
        if (box->button(QMessageBox::Save))
            closingTexts = {box->button(QMessageBox::Save)->text(), box->button(QMessageBox::Discard)->text(),
                            box->button(QMessageBox::Cancel)->text()};
        // The values follow the order of SeenBox's fields. All are read before the key is sent,
        // since the key closes the box.
        seen = {box->text(),
                box->windowTitle(),
                box->icon(),
                box->standardButtons(),
                box->standardButton(box->defaultButton()),
                box->textFormat()};
        // Keys go where a user's would, to the focused widget, or to the box when nothing has the
        // focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        if (press == Qt::Key_Y) {
            // Yes is chosen by its button, as a click would.
            box->button(QMessageBox::Yes)->click();
            // The click has already answered the box, so no key may follow it.
            return;
        }
        QTest::keyClick(target, Qt::Key(press));
    });

    QtMessageBoxes boxes;
    // The text has Windows line ends and something like markup on purpose: the box must show plain
    // line feeds and the tags as they are typed, not bold letters.
    const BoxAnswer result =
        boxes.show({QStringLiteral("ヒット : 3\r\nミス    : 1\r\n<b>abcd</b>"), QStringLiteral("結果"),
                    BoxButtons(buttons), BoxIcon(icon), BoxAnswer(defaultAnswer)});

    // Checked first, since without a box the comparisons below would only see default values.
    QVERIFY(found);
    QCOMPARE(seen.text, QStringLiteral("ヒット : 3\nミス    : 1\n<b>abcd</b>"));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.title, QStringLiteral("結果"));
    QCOMPARE(int(seen.icon), expectedIcon);
    QCOMPARE(int(seen.buttons), expectedButtons);
    QCOMPARE(int(seen.defaultButton), expectedDefault);
    QCOMPARE(int(result), answer);
    // The other rows leave closingTexts empty, so the captions are compared for the closing box
    // alone.
    if (BoxButtons(buttons) == BoxButtons::SaveDiscardCancel)
        QCOMPARE(closingTexts, (QStringList{QStringLiteral("保存して閉じる"),
                                            QStringLiteral("保存せずに閉じる"), QStringLiteral("閉じない")}));
}

void tst_QtMessageBoxes::questionButtonsAreJapanese()
{
    // Installed before the box is made, because its standard buttons take their captions from the
    // translations in force.
    QVERIFY2(ToolkitTexts::install(*QCoreApplication::instance()),
             "the toolkit's Japanese texts (qtbase_ja.qm, package qt6-translations-l10n) are not installed");
    QString yes;
    QString no;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    QtMessageBoxes boxes;
    boxes.show({QStringLiteral("消去しますか？"), QStringLiteral("履歴"), BoxButtons::YesNo,
                BoxIcon::Question, BoxAnswer::No});
    // Only the start is compared, as the toolkit may add a shortcut letter after the word.
    QVERIFY2(yes.startsWith(QStringLiteral("はい")), qPrintable(yes));
    QVERIFY2(no.startsWith(QStringLiteral("いいえ")), qPrintable(no));
}

void tst_QtMessageBoxes::resultColumnsLineUpInAProportionalDesktopFont()
{
    // A desktop with a proportional font of 13 points, as GNOME's and KDE's are.
    JapaneseFont::install();
    const QFont desktop = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 13));
    // The font belongs to the whole application; the guard puts it back even when a check below
    // returns early.
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    QFont shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Qt's own object name for the label that holds a message box's text; its font is the one
        // the figures are drawn in.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            shown = label->font();
        // Closes the box without looking for a button, as the answer does not matter here.
        box->accept();
    });
    QtMessageBoxes boxes;
    // Each label is padded with full-width spaces to six characters, such as three letters, a
    // space, the colon and a space. The figures line up only if the font gives all of these the
    // same width.
    boxes.result(QStringLiteral("ヒット　：　12\r\nミス　　：　3\r\nスコア　：　9\r\n\r\n平均　　：　40"),
                 QStringLiteral("ポジション練習 EXIT"));
    // Every label of the figures ends at the same place, and the text keeps the desktop's size.
    const QFontMetrics metrics(shown);
    // The first label sets the width that the other three must match exactly.
    const int hits = metrics.horizontalAdvance(QStringLiteral("ヒット　：　"));
    for (const QString& label :
         {QStringLiteral("ミス　　：　"), QStringLiteral("スコア　：　"), QStringLiteral("平均　　：　")})
        QCOMPARE(metrics.horizontalAdvance(label), hits);
    // Lining up the columns must not cost the reader the chosen text size.
    QCOMPARE(shown.pointSizeF(), 13.0);
}

// A short text under a long title: the box leaves the title room, as a window manager cuts it.
void tst_QtMessageBoxes::aBoxIsAsWideAsItsTitle()
{
    const QString title = QStringLiteral("日本語３０秒モード");
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Measured while the box is on screen, before the click closes it.
        width = box->width();
        // Half as much again as the title's width in the box's font, plus 100 pixels: a title of
        // 120 needs 120 * 3 / 2 + 100 = 280. Multiplying before dividing keeps the integer
        // arithmetic from losing the half.
        needed = QFontMetrics(box->font()).horizontalAdvance(title) * 3 / 2 + 100;
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    // The text is shorter than the title, so the width has to come from the title and not from the
    // content.
    boxes.show({QStringLiteral("ヒット : 3"), title, BoxButtons::Ok, BoxIcon::None, BoxAnswer::Ok});
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(needed)));
}

QTEST_MAIN(tst_QtMessageBoxes)
#include "tst_QtMessageBoxes.moc"
