/*
 * Checks the version window that is built from a program folder path: its texts, its layout, its
 * icon and what keys do to it. Each test makes its own window. The path must end in a slash, and
 * the icon test and its odd-file counterpart fill an assets folder in a temporary directory before
 * the window is constructed. The key test runs once for each row of its data function, with a
 * window that deletes itself when closed.
 */
#include "app/ProgramVersion.h"
#include "app/Tabout.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class tst_Tabout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheVersion();
    void oddIconLeavesTheBoxEmpty();
    void keys_data();
    void keys();
};

void tst_Tabout::showsTheVersion()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("assets")));
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::green);
    QVERIFY(icon.save(dir.filePath(QStringLiteral("assets/icon.png"))));
    Tabout about(dir.path() + QStringLiteral("/"));

    QCOMPARE(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    // The mask strips the hint bits, so only the window type is compared; the hints are checked
    // separately on the next line.
    QCOMPARE(about.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto* label1 = about.findChild<QLabel*>(QStringLiteral("Label1"));
    auto* label2 = about.findChild<QLabel*>(QStringLiteral("Label2"));
    auto* image1 = about.findChild<QLabel*>(QStringLiteral("Image1"));
    auto* command1 = about.findChild<QPushButton*>(QStringLiteral("Command1"));
    QCOMPARE(label1->text(), QStringLiteral(" Kibarin "));
    QCOMPARE(label1->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(label1->font().pointSizeF(), 10.8);
    QCOMPARE(label2->text(), QStringLiteral(" Version  ：  ") + ProgramVersion::kText + u' ');
    QCOMPARE(label1->pos(), QPoint(80, 24));
    QCOMPARE(label2->pos(), QPoint(80, 56));
    QCOMPARE(image1->geometry(), QRect(16, 24, 49, 49));
    QCOMPARE(command1->geometry(), QRect(120, 120, 57, 25));
    QCOMPARE(command1->text(), QStringLiteral("ＯＫ"));
    QVERIFY(command1->isDefault());

    // The icon is stretched over the whole box inside its border.
    const QImage shot = image1->grab().toImage();
    // The box is 49 pixels wide, so 0 and 48 are border and 1 and 47 the outermost picture pixels.
    // The 32-pixel icon would not cover both unstretched.
    QCOMPARE(shot.pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(shot.pixelColor(47, 47), QColor(Qt::green));

    QCOMPARE(TestSupport::childrenOutside(about), QStringList());
}

void tst_Tabout::oddIconLeavesTheBoxEmpty()
{
    // A pipe where the icon should be must not hold the window up.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("assets")));
    QVERIFY(TestSupport::placeOddFile(dir.filePath(QStringLiteral("assets/icon.png")),
                                      TestSupport::OddFile::Fifo));
    Tabout about(dir.path() + QStringLiteral("/"));
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
}

void tst_Tabout::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter presses OK") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter presses OK") << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc does nothing: there is no cancel button") << int(Qt::Key_Escape) << false;
}

void tst_Tabout::keys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    // On the heap, because closing deletes the window. The guard turns null at that moment, so the
    // test can look at it without touching a dead object.
    auto* about = new Tabout(QStringLiteral("/nonexistent/"));
    about->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Tabout> guard = about;
    QVERIFY(TestSupport::showActive(*about));
    QCOMPARE(QApplication::focusWidget(), about->findChild<QPushButton*>(QStringLiteral("Command1")));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(about->isVisible(), !closes);
    // Deletion on close is deferred to the event loop, so it is waited for. A window that stays
    // open is still the test's to delete.
    if (closes)
        QTRY_VERIFY(guard.isNull());
    else
        delete about;
}

QTEST_MAIN(tst_Tabout)
#include "tst_Tabout.moc"
