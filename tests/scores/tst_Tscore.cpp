/*
 * Checks the score window from outside: labels and the button are looked up by object name, then
 * their geometry, text, focus and painted pixels are compared with expected values. Fixture
 * supplies the services and a settings file with one user's totals and two score records. Nothing
 * is called between building a Tscore and reading its labels, so the constructor itself has to
 * fill the table, and a test sets ScoreView before it builds the window. The closing tests keep
 * the window in a QPointer, because it deletes itself when it ends.
 */
#include "scores/Tscore.h"

#include "look/Bevel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("山田花子");

// Services for one test, with the current user set and that user's scores on disk. It has to be
// declared before the window in a test, so that it is destroyed after the window that uses its
// services.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        clock.moment = QDateTime(QDate(1996, 5, 1), QTime(12, 0));
        settings.setPath(dir.filePath(QStringLiteral("kibarin.ini")));
        state.CurrentUser = kUser;
        // The user has a section for the totals and one for each score table. The digit before REC
        // or TAN is the row counted from one: 1REC fills the labels with index 0 and 9TAN those
        // with index 8. The fields are hits, misses, score, date and time.
        const QString file = QStringLiteral("[山田花子]\r\nTOTAL_HIT=12345\r\nTOTAL_USE=67\r\n"
                                            "[SCORE30:山田花子]\r\n1REC=007,2,5,96/04/30,12:34,56\r\n"
                                            "[TANGO60:山田花子]\r\n9TAN=120,3,117,96/05/01,12:34:56\r\n");
        // The file goes through CP932 because the section names contain the user's name in kanji;
        // the lookup works only if the reader decodes the same encoding. The path was set above,
        // since it is read back from the store here.
        TestSupport::writeFile(settings.path(), TestSupport::cp932(file));
    }
};

// A missing label yields a marker such as "<no label HIT(0)>" instead of a null dereference, so
// the failed comparison tells which name was not found.
QString textOf(const QWidget& window, const QString& name)
{
    const auto* label = window.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

// Builds the object name of one member of a label row, so "HIT" and 3 give "HIT(3)".
QString indexed(const char* name, int index)
{
    return QLatin1String(name) + QStringLiteral("(%1)").arg(index);
}

// Where a label is drawn on the window, also when it lies on the table's grid.
QRect placeOn(const QWidget& window, const QWidget& label)
{
    // mapTo needs the window to be an ancestor of the label, and it adds up the offsets of the
    // widgets between them. The label's own geometry would be relative to its direct parent only.
    return QRect(label.mapTo(&window, QPoint(0, 0)), label.size());
}

} // namespace

// Each test builds its own Fixture and window, so no test depends on what another one left behind.
// The slots ending in _data supply the rows for the test of the same name.
class tst_Tscore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedControls_data();
    void fixedControls();
    void tableRows();
    void window();
    void showsTheChosenTable_data();
    void showsTheChosenTable();
    void closing_data();
    void closing();
    void closingReturnsToItsSelectionDialog();
    void bevels_data();
    void bevels();
};

// An empty caption means that the label must exist but stay empty until a view is chosen. The
// column headings share their left edges with the cells in tableRows: KOU(0) at 232 stands over
// HIT, and KOU(3), from 464 and 145 wide, spans both DAT and TIM, whose right edge is also 609.
void tst_Tscore::fixedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("caption");
    // The alignments are stored as plain int because Qt Test checks that a streamed value has
    // exactly the type of its column.
    const int left = Qt::AlignLeft;
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("USER") << QStringLiteral("USER") << QRect(24, 16, 65, 17) << centre
                          << QStringLiteral("ユーザー名");
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(112, 16, 377, 17) << left << QString();
    QTest::newRow("THIT") << QStringLiteral("THIT") << QRect(24, 48, 65, 17) << centre
                          << QStringLiteral("総打数");
    QTest::newRow("Label4") << QStringLiteral("Label4") << QRect(112, 48, 137, 17) << right << QString();
    QTest::newRow("TUSE") << QStringLiteral("TUSE") << QRect(264, 48, 81, 17) << centre
                          << QStringLiteral("総使用数");
    QTest::newRow("Label6") << QStringLiteral("Label6") << QRect(360, 48, 129, 17) << right << QString();
    QTest::newRow("Label7") << QStringLiteral("Label7") << QRect(32, 80, 177, 17) << centre << QString();
    QTest::newRow("KOU(0)") << QStringLiteral("KOU(0)") << QRect(232, 80, 57, 17) << centre
                            << QStringLiteral("ヒット");
    QTest::newRow("KOU(1)") << QStringLiteral("KOU(1)") << QRect(304, 80, 57, 17) << centre
                            << QStringLiteral("ミス");
    QTest::newRow("KOU(2)") << QStringLiteral("KOU(2)") << QRect(384, 80, 57, 17) << centre
                            << QStringLiteral("スコア");
    QTest::newRow("KOU(3)") << QStringLiteral("KOU(3)") << QRect(464, 80, 145, 17) << centre
                            << QStringLiteral("更新日時");
}

// Places, alignments and captions before any table is loaded (no view chosen).
void tst_Tscore::fixedControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(int, alignment);
    QFETCH(QString, caption);
    Fixture f;
    Tscore score(f.services);
    const auto* label = score.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(placeOn(score, *label), place);
    // The mask drops the vertical bits, so only the horizontal alignment is compared.
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(label->text(), caption);
    // The labels carry no frame of their own; the bevel is painted around them, as bevels()
    // checks.
    QCOMPARE(label->frameShape(), QFrame::NoFrame);
}

// Walks the whole grid of nine rows and six columns with no view chosen. The labels must already
// exist in their places and be empty, because a table only changes their text.
void tst_Tscore::tableRows()
{
    Fixture f;
    Tscore score(f.services);
    struct Column
    {
        const char* name;
        int left;
        int width;
        Qt::Alignment alignment;
    };
    const Column columns[] = {{"POJI", 16, 201, Qt::AlignHCenter}, {"HIT", 232, 57, Qt::AlignRight},
                              {"MISS", 304, 57, Qt::AlignRight},   {"SCORE", 384, 57, Qt::AlignRight},
                              {"DAT", 464, 65, Qt::AlignHCenter},  {"TIM", 544, 65, Qt::AlignHCenter}};
    for (int row = 0; row < 9; ++row) {
        for (const Column& column : columns) {
            const auto* label = score.findChild<QLabel*>(indexed(column.name, row));
            QVERIFY2(label, qPrintable(indexed(column.name, row)));
            // Rows are 24 pixels apart and 17 high, so row 3 covers y 184 to 200 and row 4 starts
            // at 208. The seven pixels between them hold two bevel rings of each row and three of
            // plain background.
            QCOMPARE(placeOn(score, *label), QRect(column.left, 112 + 24 * row, column.width, 17));
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, column.alignment);
            QVERIFY(label->text().isEmpty());
        }
    }
    // Rows count from 0 to 8, so a label with index 9 would mean one row too many.
    QVERIFY(!score.findChild<QLabel*>(indexed("POJI", 9)));
}

void tst_Tscore::window()
{
    Fixture f;
    f.state.ScoreView = 1;
    Tscore score(f.services);
    QCOMPARE(score.objectName(), QStringLiteral("Tscore"));
    QCOMPARE(score.windowTitle(), QStringLiteral("成績"));
    QVERIFY(score.isWindow());
    // None of these hints may be set, so the title bar offers no menu or buttons and the window is
    // left through Command2 or the keyboard.
    QVERIFY(!(score.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes keep the user from resizing the window, whose controls sit
    // at fixed positions.
    QCOMPARE(score.minimumSize(), score.maximumSize());
    QCOMPARE(score.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));

    const auto* command2 = score.findChild<QPushButton*>(QStringLiteral("Command2"));
    QVERIFY(command2);
    QCOMPARE(command2->geometry(), QRect(528, 24, 81, 25));
    QCOMPARE(command2->text(), QStringLiteral("終了"));
    QVERIFY(command2->isDefault());

    // Every control and its bevel of two rings lies inside the client area.
    QCOMPARE(TestSupport::childrenOutside(score, 2), QStringList());
}

// Each row expects 13 strings: the caption and six cells for each of two table rows. View 1 reads
// the SCORE30 section and view 4 reads TANGO60, so each finds one of the fixture's two records. An
// empty pair of braces is an empty cell.
void tst_Tscore::showsTheChosenTable_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>(
        "expected"); // Label7, then POJI, HIT, MISS, SCORE, DAT, TIM of rows 0 and 8
    // Traces 1REC=007,2,5,96/04/30,12:34,56. The leading zeros of 007 are kept, the three numbers
    // get a trailing space, and the time keeps its own comma, so the text after the fourth comma
    // must not be split again. Row 8 has no name in this table.
    QTest::newRow("position, 30 seconds") << 1
                                          << QStringList{QStringLiteral("ポジション練習３０秒"),
                                                         QStringLiteral("ホームポジション"),
                                                         QStringLiteral("007 "),
                                                         QStringLiteral("2 "),
                                                         QStringLiteral("5 "),
                                                         QStringLiteral("96/04/30"),
                                                         QStringLiteral("12:34,56"),
                                                         {},
                                                         {},
                                                         {},
                                                         {},
                                                         {},
                                                         {}};
    // The only record is 9TAN, so row 0 shows its name with empty cells while row 8 is filled. A
    // row's name therefore does not depend on a record being there.
    QTest::newRow("word, one minute") << 4
                                      << QStringList{QStringLiteral("単語練習１分"),
                                                     QStringLiteral("基礎英単語"),
                                                     {},
                                                     {},
                                                     {},
                                                     {},
                                                     {},
                                                     QStringLiteral("登録単語"),
                                                     QStringLiteral("120 "),
                                                     QStringLiteral("3 "),
                                                     QStringLiteral("117 "),
                                                     QStringLiteral("96/05/01"),
                                                     QStringLiteral("12:34:56")};
}

void tst_Tscore::showsTheChosenTable()
{
    QFETCH(int, view);
    QFETCH(QStringList, expected);
    Fixture f;
    // The view has to be set before the window is built, since the constructor reads it. The cast
    // fits the test column's int to the 16-bit value.
    f.state.ScoreView = static_cast<int16_t>(view);
    Tscore score(f.services);
    QCOMPARE(textOf(score, QStringLiteral("Label2")), kUser);
    QCOMPARE(textOf(score, QStringLiteral("Label4")), QStringLiteral("12345 "));
    QCOMPARE(textOf(score, QStringLiteral("Label6")), QStringLiteral("67 "));
    // Gathers the texts in the order of the expected list, so that one comparison covers the
    // caption and both rows.
    QStringList shown{textOf(score, QStringLiteral("Label7"))};
    for (const int row : {0, 8}) {
        for (const char* column : {"POJI", "HIT", "MISS", "SCORE", "DAT", "TIM"})
            shown.append(textOf(score, indexed(column, row)));
    }
    QCOMPARE(shown, expected);
}

void tst_Tscore::closing_data()
{
    QTest::addColumn<int>("key"); // 0: a click on the button
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("click") << 0;
}

// Without a selection dialog of its own, the window asks the navigator for one.
void tst_Tscore::closing()
{
    QFETCH(int, key);
    Fixture f;
    f.state.ScoreView = 2;
    // Created on the heap because closing deletes the window; a window on the stack would be
    // destroyed twice. The QPointer turns null once that has happened.
    QPointer<Tscore> score = new Tscore(f.services);
    // Only an active window has a focus widget, and the key below is sent to whatever has the
    // focus.
    QVERIFY(TestSupport::showActive(*score));
    auto* command2 = score->findChild<QPushButton*>(QStringLiteral("Command2"));
    // The button must have the focus from the start, so that the keys work without a click or Tab
    // first.
    QCOMPARE(QApplication::focusWidget(), command2);

    if (key == 0)
        QTest::mouseClick(command2, Qt::LeftButton);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The deletion may wait for the event loop, so the check is repeated until it holds or times
    // out.
    QTRY_VERIFY(score.isNull());
    // The list must hold exactly one entry: asking for the selection dialog twice fails here too.
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::ScoreSelection});
}

void tst_Tscore::closingReturnsToItsSelectionDialog()
{
    Fixture f;
    f.state.ScoreView = 3;
    // On the stack and declared before the score window, so it outlives that window, which has to
    // hand the activation back to it.
    QWidget selection;
    selection.resize(100, 100);
    selection.show();
    QPointer<Tscore> score = new Tscore(f.services, &selection);
    // Passing a widget must not embed the score window in it; it stays a top-level window.
    QVERIFY(score->isWindow());
    QVERIFY(TestSupport::showActive(*score));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(score.isNull());
    // Activation is reported by the window system at some later time, so this is polled as well.
    QTRY_VERIFY(selection.isActiveWindow());
    QVERIFY(f.navigator.shownWindows.isEmpty());
}

// Headings and row names stand out while totals and cells are sunk in. The expected value only
// swaps which two sides are light and which are dark.
void tst_Tscore::bevels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("raised");
    QTest::newRow("heading THIT is raised") << QStringLiteral("THIT") << true;
    QTest::newRow("column heading KOU(3) is raised") << QStringLiteral("KOU(3)") << true;
    QTest::newRow("caption Label7 is raised") << QStringLiteral("Label7") << true;
    QTest::newRow("total Label4 is sunken") << QStringLiteral("Label4") << false;
    QTest::newRow("row name POJI(0) is raised") << QStringLiteral("POJI(0)") << true;
    QTest::newRow("cell HIT(0) is sunken") << QStringLiteral("HIT(0)") << false;
    QTest::newRow("cell TIM(3) is sunken") << QStringLiteral("TIM(3)") << false;
    QTest::newRow("unused row name POJI(8) is framed") << QStringLiteral("POJI(8)") << true;
    QTest::newRow("unused cell SCORE(8) is framed") << QStringLiteral("SCORE(8)") << false;
}

// Two rings around each framed label, in the position table whose ninth row holds nothing.
void tst_Tscore::bevels()
{
    QFETCH(QString, name);
    QFETCH(bool, raised);
    Fixture f;
    f.state.ScoreView = 1;
    Tscore score(f.services);
    // grab() paints the window into a pixmap without showing it. The positions below are used
    // directly as pixel coordinates, which holds at a device pixel ratio of 1.
    const QImage shot = score.grab().toImage();
    const QLabel* label = score.findChild<QLabel*>(name);
    QVERIFY(label);
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    const QRgb light = qRgb(0xFF, 0xFF, 0xFF);
    const QRgb dark = bevelDark(score).rgb();
    // If the dark shade equalled the background or the light shade, the checks below could not
    // tell the sides apart.
    QVERIFY(dark != grey && dark != light);
    const QRgb topLeft = raised ? light : dark;
    const QRgb bottomRight = raised ? dark : light;

    const QRect area = placeOn(score, *label);
    const int middleX = area.center().x();
    const int middleY = area.center().y();
    // Ring 1 touches the label and ring 2 lies outside it. QRect's bottom() and right() are the
    // last pixels inside the rectangle, so adding 1 gives the first one outside. Sampling at the
    // middle of each side avoids the corners, where light and dark meet.
    for (int ring = 1; ring <= 2; ++ring) {
        QCOMPARE(shot.pixel(middleX, area.top() - ring), topLeft);
        QCOMPARE(shot.pixel(area.left() - ring, middleY), topLeft);
        QCOMPARE(shot.pixel(middleX, area.bottom() + ring), bottomRight);
        QCOMPARE(shot.pixel(area.right() + ring, middleY), bottomRight);
    }
    // The third pixel out must be background again. For TIM(3), whose top is 184, this is y 181;
    // the rings of the row above end at 178.
    QCOMPARE(shot.pixel(middleX, area.top() - 3), grey);
    QCOMPARE(shot.pixel(middleX, area.bottom() + 3), grey);
}

// Painting and focus need a full QApplication, which this macro creates. The moc file is included
// because the test class is declared in a source file.
QTEST_MAIN(tst_Tscore)
#include "tst_Tscore.moc"
