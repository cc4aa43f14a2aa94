/*
 * Paints bevels, the rings drawn around a control on its parent window, into an image and checks
 * their pixels and the drawing state left behind. BevelWindow calls DrawBevel from its paint
 * handler and records the state before and after, so grabbing the window is what runs the tested
 * code, and the records mean nothing before that. The later tests drive BevelDialog, which paints
 * a list of bevels itself, presses its buttons from the keyboard and centres itself on the screen.
 * The sign of a depth chooses the look: positive is raised, negative sunken, and 0 draws nothing.
 */
#include "look/Bevel.h"
#include "look/BevelDialog.h"
#include "look/WindowLook.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QColor kGrey{0xC0, 0xC0, 0xC0};
const QColor kShadow{0x80, 0x80, 0x80};
const QColor kControlBlue{0x00, 0x00, 0xFF};
// Covers columns 10 to 29 and rows 10 to 19, so ring 1 runs along columns 9 and 30 and rows 9 and
// 20.
const QRect kControl{10, 10, 20, 10};

void paintFlat(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    // Dark is the colour the bevels are expected to take. Shadow is made black so that a mix-up of
    // the two roles shows.
    palette.setColor(QPalette::Dark, kShadow);
    palette.setColor(QPalette::Shadow, Qt::black);
    widget.setPalette(palette);
    // A child widget does not fill its own background by default; without this the control would
    // not come out blue.
    widget.setAutoFillBackground(true);
}

// The drawing state as the window reports it, in its own units.
struct StateSeen
{
    int16_t drawMode = 0;
    int16_t drawStyle = 0;
    int16_t drawWidth = 0;
    int16_t scaleMode = 0;
    double scaleLeft = 0;
    double scaleWidth = 0;
    double scaleTop = 0;
    double scaleHeight = 0;
    double currentX = 0;
    double currentY = 0;
};

StateSeen seen(const DrawSurface& surface)
{
    // Filled by position: the values must follow the member order of StateSeen, and swapping two
    // of the same type would still compile.
    return {surface.drawMode(),  surface.drawStyle(),  surface.drawWidth(), surface.scaleMode(),
            surface.scaleLeft(), surface.scaleWidth(), surface.scaleTop(),  surface.scaleHeight(),
            surface.currentX(),  surface.currentY()};
}

// A window with one control at (10, 10), 20 x 10, whose paint handler draws one bevel around it.
class BevelWindow final : public QWidget
{
public:
    BevelWindow()
    {
        paintFlat(*this, kGrey);
        resize(50, 40);
        m_control.setGeometry(kControl);
        paintFlat(m_control, kControlBlue);
    }

    // depth and prepare are inputs, to be set before the grab; the three fields after them are
    // overwritten by each paint.
    int16_t depth = -3;
    std::function<void(DrawSurface&)> prepare;
    StateSeen before;
    StateSeen after;
    SavedDrawState saved;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawSurface surface(painter, *this);
        if (prepare)
            prepare(surface);
        // Taken after prepare has run, so it holds the state the test set up and not the one the
        // surface began with.
        before = seen(surface);
        DrawBevel(surface, m_control, depth);
        after = seen(surface);
        saved = surface.savedDrawState();
    }

private:
    QWidget m_control{this};
};

// The colour each ring pixel must have: the top row up to the column before the right one and
// the left column up to the row before the bottom one take the top-left colour, the bottom row,
// the right column and the top-right corner the bottom-right colour.
QColor expectedAt(int x, int y, int depth)
{
    const int left = kControl.left(), top = kControl.top();
    const int right = left + kControl.width() - 1, bottom = top + kControl.height() - 1;
    const QColor topLeft = depth > 0 ? QColor(Qt::white) : kShadow;
    const QColor bottomRight = depth > 0 ? kShadow : QColor(Qt::white);
    if (x >= left && x <= right && y >= top && y <= bottom)
        return kControlBlue;
    // k is the number of the ring the pixel lies on: its largest distance beyond any of the four
    // edges. For (7, 15) the values are 3, -22, -5 and -4, so k is 3, which is the left side of
    // ring 3 at depth -3 but plain grey at depth 2. At depth 0 each pixel outside the control has
    // k of at least 1 and is grey.
    const int k = std::max({left - x, x - right, top - y, y - bottom});
    if (k > std::abs(depth))
        return kGrey;
    // Must come before the top-left case, because two corners touch both: (30, 9) matches x ==
    // right + 1 and (9, 20) matches y == bottom + 1.
    if (y == bottom + k || x == right + k)
        return bottomRight;
    return topLeft;
}

// A dialog with a text field, which passes Enter and Escape on, and two buttons it may name.
class KeyedDialog final : public BevelDialog
{
public:
    // Names neither button, so each row of the key test can decide which of them the keys reach.
    KeyedDialog()
    {
        setUpFrame(QStringLiteral("keys"), QSize(206, 105));
        field = WindowLook::place<QLineEdit>(this, QStringLiteral("Text1"), QRect(8, 8, 100, 25));
        ok = WindowLook::placeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                                     QRect(8, 48, 65, 25));
        cancel = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"),
                                         QRect(96, 48, 65, 25));
        field->setFocus();
    }
    using BevelDialog::setCancelButton;
    using BevelDialog::setDefaultButton;

    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

} // namespace

// Makes the types usable as columns of a test table. The macro specialises a Qt template, so it
// has to stand at global scope.
Q_DECLARE_METATYPE(SavedDrawState)
Q_DECLARE_METATYPE(std::function<void(DrawSurface&)>)

class tst_Bevel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringsAroundTheControl_data();
    void ringsAroundTheControl();
    void drawingStateIsPutBack_data();
    void drawingStateIsPutBack();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void darkIsTheButtonShadow();
    void dialogDrawsItsBevelsInOrder_data();
    void dialogDrawsItsBevelsInOrder();
    void dialogSkipsADeletedControl();
    void dialogKeysPressItsButtons_data();
    void dialogKeysPressItsButtons();
    void dialogCentresOnItsFirstShowOnly();
};

void tst_Bevel::ringsAroundTheControl_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("userScale");
    QTest::newRow("sunken, three rings") << -3 << false;
    QTest::newRow("raised, one ring") << 1 << false;
    QTest::newRow("raised, two rings") << 2 << false;
    QTest::newRow("sunken, two rings") << -2 << false;
    QTest::newRow("depth 0 draws nothing") << 0 << false;
    QTest::newRow("sunken, three rings, window in a user-defined scale") << -3 << true;
}

void tst_Bevel::ringsAroundTheControl()
{
    QFETCH(int, depth);
    QFETCH(bool, userScale);
    BevelWindow window;
    window.depth = static_cast<int16_t>(depth);
    if (userScale) {
        // The origin is shifted and the height negative, yet expectedAt() is told nothing of it:
        // the rings must land on the same pixels whatever units the window counts in.
        window.prepare = [](DrawSurface& surface) {
            surface.setScaleLeft(-7.25);
            surface.setScaleTop(3);
            surface.setScaleWidth(12.5);
            surface.setScaleHeight(-400);
        };
    }
    // grab() renders the window without showing it. The fixed coordinates below match the image
    // only at a device pixel ratio of 1.
    const QImage image = window.grab().toImage();

    // Ring 1 of the sunken example, pixel by pixel, before the general check.
    if (depth == -3) {
        // The corner (30, 9) is in none of these loops; the general check expects it to be white.
        for (int x = 9; x <= 29; ++x)
            QCOMPARE(QColor(image.pixel(x, 9)), kShadow);
        for (int y = 9; y <= 19; ++y)
            QCOMPARE(QColor(image.pixel(9, y)), kShadow);
        for (int x = 9; x <= 30; ++x)
            QCOMPARE(QColor(image.pixel(x, 20)), QColor(Qt::white));
        for (int y = 10; y <= 20; ++y)
            QCOMPARE(QColor(image.pixel(30, y)), QColor(Qt::white));
        // Rows 7 and 22 belong to ring 3 (10 - 3 and 19 + 3), and columns 7 to 32 are its full
        // width with the corners.
        for (int x = 7; x <= 32; ++x) {
            QVERIFY(QColor(image.pixel(x, 7)) != kGrey);
            QVERIFY(QColor(image.pixel(x, 22)) != kGrey);
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) != expectedAt(x, y, depth))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(image.pixel(x, y)).name(), expectedAt(x, y, depth).name())));
        }
    }
}

void tst_Bevel::drawingStateIsPutBack_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<std::function<void(DrawSurface&)>>("prepare");
    QTest::addColumn<SavedDrawState>("expectedSaved");

    const auto plain = [](DrawSurface&) {};
    const auto twipsWithOddState = [](DrawSurface& surface) {
        surface.setDrawMode(7);
        surface.setDrawStyle(2);
        surface.setDrawWidth(3);
        surface.setScaleMode(1);
        surface.setCurrentX(22.5);
        surface.setCurrentY(37.5);
    };
    const auto userScale = [](DrawSurface& surface) {
        surface.setScaleMode(0);
        surface.setScaleLeft(2.5);
        surface.setScaleWidth(100.5);
        surface.setScaleTop(-1.5);
        surface.setScaleHeight(41.5);
        surface.setCurrentX(3.5);
        surface.setCurrentY(2.5);
    };
    // Scale values are saved only in scale mode 0; in modes 3 and 1 those four fields are expected
    // as 0. Fractions go to whole numbers, halves to the even one: in twips 22.5 becomes 22 and
    // 37.5 becomes 38, and in the user-defined scale 100.5 becomes 100, -1.5 becomes -2 and 41.5
    // becomes 42.
    const SavedDrawState pixels{13, 0, 1, 3, 0, 0, 0, 0, 0, 0};
    const SavedDrawState twips{7, 2, 3, 1, 0, 0, 0, 0, 22, 38};
    const SavedDrawState user{13, 0, 1, 0, 2, 100, -2, 42, 4, 2};

    // The rows with depth 0 show that the state is saved and put back even when no ring is drawn.
    QTest::newRow("depth 0, plain pixels") << 0 << std::function<void(DrawSurface&)>(plain) << pixels;
    QTest::newRow("depth -3, plain pixels") << -3 << std::function<void(DrawSurface&)>(plain) << pixels;
    QTest::newRow("depth 0, xor dots in twips")
        << 0 << std::function<void(DrawSurface&)>(twipsWithOddState) << twips;
    QTest::newRow("depth 2, xor dots in twips")
        << 2 << std::function<void(DrawSurface&)>(twipsWithOddState) << twips;
    QTest::newRow("depth 0, user-defined scale") << 0 << std::function<void(DrawSurface&)>(userScale) << user;
    QTest::newRow("depth -3, user-defined scale")
        << -3 << std::function<void(DrawSurface&)>(userScale) << user;
}

void tst_Bevel::drawingStateIsPutBack()
{
    QFETCH(int, depth);
    QFETCH(std::function<void(DrawSurface&)>, prepare);
    QFETCH(SavedDrawState, expectedSaved);
    BevelWindow window;
    window.depth = static_cast<int16_t>(depth);
    window.prepare = prepare;
    // The picture is thrown away; the call is needed to run the paint handler, which fills before,
    // after and saved.
    window.grab();

    QCOMPARE(window.saved, expectedSaved);
    const StateSeen& before = window.before;
    const StateSeen& after = window.after;
    QCOMPARE(after.drawMode, before.drawMode);
    QCOMPARE(after.drawStyle, before.drawStyle);
    QCOMPARE(after.drawWidth, before.drawWidth);
    QCOMPARE(after.scaleMode, before.scaleMode);
    // Scale values come back as whole numbers: the user-defined ones as saved, the others as the
    // scale mode gives them.
    const bool user = before.scaleMode == 0;
    const double epsilon = 1e-9;
    QVERIFY(std::abs(after.scaleLeft - (user ? expectedSaved.scaleLeft : before.scaleLeft)) < epsilon);
    QVERIFY(std::abs(after.scaleWidth - (user ? expectedSaved.scaleWidth : before.scaleWidth)) < epsilon);
    QVERIFY(std::abs(after.scaleTop - (user ? expectedSaved.scaleTop : before.scaleTop)) < epsilon);
    QVERIFY(std::abs(after.scaleHeight - (user ? expectedSaved.scaleHeight : before.scaleHeight)) < epsilon);
    // The position is held against the saved whole number and not against before: a window that
    // started at 22.5 gets 22 back.
    QVERIFY(std::abs(after.currentX - expectedSaved.currentX) < epsilon);
    QVERIFY(std::abs(after.currentY - expectedSaved.currentY) < epsilon);
}

void tst_Bevel::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 goes down to 2") << 2.5 << 2;
    QTest::newRow("3.5 goes up to 4") << 3.5 << 4;
    QTest::newRow("-2.5 goes up to -2") << -2.5 << -2;
    QTest::newRow("-3.5 goes down to -4") << -3.5 << -4;
    QTest::newRow("-0.5 goes to 0") << -0.5 << 0;
    QTest::newRow("just below a half goes down") << 1.4999 << 1;
    QTest::newRow("just above a half goes up") << 2.5001 << 3;
    // Values out of range stop at the limit and do not wrap around; cut down to its low 16 bits,
    // 40000 would read as -25536.
    QTest::newRow("beyond 16 bits is held at the top") << 40000.0 << 32767;
    QTest::newRow("beyond 16 bits is held at the bottom") << -40000.0 << -32768;
    QTest::newRow("not a number gives 0") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Bevel::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(int(roundToWhole(value)), expected);
}

void tst_Bevel::darkIsTheButtonShadow()
{
    QWidget window;
    paintFlat(window, kGrey);
    QCOMPARE(bevelDark(window), kShadow);
}

void tst_Bevel::dialogDrawsItsBevelsInOrder_data()
{
    QTest::addColumn<bool>("neighbourLast");
    QTest::addColumn<QColor>("sharedColumn");
    // The first control's third ring (right side, light) and the second control's second ring
    // (left side, dark) share column 32.
    QTest::newRow("the later bevel wins: neighbour drawn last") << true << kShadow;
    QTest::newRow("the later bevel wins: neighbour drawn first") << false << QColor(Qt::white);
}

void tst_Bevel::dialogDrawsItsBevelsInOrder()
{
    QFETCH(bool, neighbourLast);
    QFETCH(QColor, sharedColumn);
    BevelDialog dialog;
    paintFlat(dialog, kGrey);
    dialog.resize(80, 40);
    auto* list = new QWidget(&dialog);
    list->setGeometry(kControl);
    paintFlat(*list, kControlBlue);
    auto* neighbour = new QWidget(&dialog);
    // Columns 30 to 33 lie between the controls, four columns for the five rings that reach into
    // them, so exactly one is drawn twice.
    neighbour->setGeometry(34, 10, 20, 10);
    paintFlat(*neighbour, kControlBlue);
    if (neighbourLast)
        dialog.setBevels({{list, -3}, {neighbour, -2}});
    else
        dialog.setBevels({{neighbour, -2}, {list, -3}});

    const QImage image = dialog.grab().toImage();
    QCOMPARE(QColor(image.pixel(32, 15)), sharedColumn);
    QCOMPARE(QColor(image.pixel(9, 15)), kShadow);            // list, ring 1, left
    QCOMPARE(QColor(image.pixel(20, 22)), QColor(Qt::white)); // list, ring 3, bottom
    QCOMPARE(QColor(image.pixel(54, 15)), QColor(Qt::white)); // neighbour, ring 1, right
    QCOMPARE(QColor(image.pixel(56, 15)), kGrey);             // outside the neighbour's two rings
    QCOMPARE(QColor(image.pixel(20, 15)), kControlBlue);
}

void tst_Bevel::dialogSkipsADeletedControl()
{
    BevelDialog dialog;
    paintFlat(dialog, kGrey);
    dialog.resize(50, 40);
    auto* gone = new QWidget(&dialog);
    gone->setGeometry(kControl);
    auto* kept = new QWidget(&dialog);
    kept->setGeometry(30, 25, 10, 5);
    dialog.setBevels({{gone, -3}, {kept, 1}});
    // Deleted after setBevels() was given it, so the dialog has to notice by itself, before it
    // paints, that the control is gone.
    delete gone;

    const QImage image = dialog.grab().toImage();
    // This pixel would be ring 1 of the deleted control. The kept one covers columns 30 to 39, so
    // columns 29 and 40 are the sides of its single ring: the entry behind the deleted one is
    // still drawn.
    QCOMPARE(QColor(image.pixel(9, 15)), kGrey);
    QCOMPARE(QColor(image.pixel(29, 27)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(40, 27)), kShadow);
}

void tst_Bevel::dialogKeysPressItsButtons_data()
{
    QTest::addColumn<bool>("defaultNamed");
    QTest::addColumn<bool>("cancelNamed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("okClicks");
    QTest::addColumn<int>("cancelClicks");

    QTest::newRow("Return presses the default button")
        << true << true << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 0;
    QTest::newRow("keypad Enter presses the default button")
        << true << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 0;
    QTest::newRow("Escape presses the cancel button")
        << true << true << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << 1;
    QTest::newRow("no default button: Return presses nothing")
        << false << true << int(Qt::Key_Return) << int(Qt::NoModifier) << 0 << 0;
    QTest::newRow("no cancel button: Escape presses nothing")
        << true << false << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << 0;
    QTest::newRow("other keys press nothing")
        << true << true << int(Qt::Key_A) << int(Qt::NoModifier) << 0 << 0;
}

void tst_Bevel::dialogKeysPressItsButtons()
{
    QFETCH(bool, defaultNamed);
    QFETCH(bool, cancelNamed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, okClicks);
    QFETCH(int, cancelClicks);

    KeyedDialog dialog;
    if (defaultNamed)
        dialog.setDefaultButton(dialog.ok);
    if (cancelNamed)
        dialog.setCancelButton(dialog.cancel);
    QCOMPARE(dialog.ok->isDefault(), defaultNamed);
    // QApplication::focusWidget() gives null while no window of the application is active, so the
    // dialog has to be active before the keys and the focus are tested.
    QVERIFY(TestSupport::showActive(dialog));
    QSignalSpy okSpy(dialog.ok, &QPushButton::clicked);
    QSignalSpy cancelSpy(dialog.cancel, &QPushButton::clicked);

    // Sent to the field and not to the dialog, as when a user presses Enter while typing.
    QTest::keyClick(dialog.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(okSpy.count(), okClicks);
    QCOMPARE(cancelSpy.count(), cancelClicks);
    // The button is pressed without the focus leaving the field.
    QCOMPARE(QApplication::focusWidget(), dialog.field);
}

void tst_Bevel::dialogCentresOnItsFirstShowOnly()
{
    KeyedDialog dialog;
    // A position set before the first show does not last: the centring replaces it.
    dialog.move(0, 0);
    QVERIFY(TestSupport::showActive(dialog));
    const QRect screen = dialog.screen()->geometry();
    // QRect::center() rounds to whole pixels, so an even and an odd size can put the centres one
    // pixel apart. The frame is measured, title bar included, not just the contents.
    QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);

    // Moved by the user, it opens again where it was left.
    dialog.move(20, 30);
    // Hiding keeps the same dialog object, so the next show is its second and must leave the
    // position alone.
    dialog.hide();
    QVERIFY(TestSupport::showActive(dialog));
    QCOMPARE(dialog.pos(), QPoint(20, 30));
}

QTEST_MAIN(tst_Bevel)
#include "tst_Bevel.moc"
