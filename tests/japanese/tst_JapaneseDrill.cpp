// The Japanese drill through the program's own flow: the practice menu's third button, the setup
// dialog, the practice window in both input ways, the run's end and the way back.
#include "look/JapaneseFont.h"
#include "app/WindowFlow.h"
#include "history/HistoryStore.h"
#include "japanese/GuideLines.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JapaneseList.h"
#include "japanese/JisKeys.h"
#include "japanese/ShiftKeyBox.h"
#include "japanese/Tmain3.h"
#include "look/AssetImages.h"
#include "practice/KeyboardModel.h"
#include "program/ProgramWindows.h"
#include "program/StoredHistoryEraser.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using TestSupport::labelText;

namespace {

const QString kUser = QStringLiteral("花子");
const QString kList = QStringLiteral("言葉（小学１・２年）");

// Every kana the JIS layout prints on a key, unshifted and shifted, key index k at element k - 1
// (the ろ key last); "・" where a key has no such legend. Written out here from the keyboard,
// apart from the judge's own table.
const QString kUnshifted = QStringLiteral("ぬふあうえおやゆよわほへー" // 1 .. 0 - ^ ¥
                                          "たていすかんなにらせ゛゜"   // Q .. P @ [
                                          "ちとしはきくまのりれけむ"   // A .. L ; : ]
                                          "つさそひこみもねるめろ");   // Z .. M , . / ろ

// X11 key codes of the key boxes, in the same order: the yen key is 132, the ろ key 97.
constexpr uint32_t kScanCodes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 132, //
                                   24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,      //
                                   38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 51,      //
                                   52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 97};

// Shifted kana and their keys.
const QList<QPair<QChar, int>> kShifted{
    {u'ぁ', 3},  {u'ぃ', 16}, {u'ぅ', 4},  {u'ぇ', 5},  {u'ぉ', 6},  {u'ゃ', 7},  {u'ゅ', 8},  {u'ょ', 9},
    {u'っ', 38}, {u'を', 10}, {u'「', 25}, {u'」', 37}, {u'、', 45}, {u'。', 46}, {u'・', 47},
};

int keyOfKana(QChar kana)
{
    return int(kUnshifted.indexOf(kana)) + 1;
}

// A key press as an X11 desktop delivers it: the place of the key as its native scan code, and
// a text that need not be the character the drill asks for.
void pressKey(int keyIndex, bool shift, const QString& text)
{
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target);
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, kScanCodes[keyIndex - 1], 0, 0, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, modifiers, kScanCodes[keyIndex - 1], 0, 0, text);
    QApplication::sendEvent(target, &release);
}

template <class Window = QWidget> Window* shown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name)
            return qobject_cast<Window*>(window);
    }
    return nullptr;
}

bool waitShown(const QString& name)
{
    return QTest::qWaitFor([&] { return shown(name) && QApplication::activeWindow() == shown(name); });
}

struct ProgramFlow
{
    WindowFlow flow;
};

// The program's windows and flow over a program folder with the pictures and one list of the
// test's own; the user is signed in with some practice behind them.
struct Program : ProgramFlow, ServicesFixture
{
    Program() : ServicesFixture(flow)
    {
        useFolder();
        state.DataDir = folder();
        const QDir source(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/assets"));
        QDir(dir.path()).mkpath(QStringLiteral("assets"));
        for (const QString& file : source.entryList(QDir::Files))
            QFile::copy(source.filePath(file), folder() + QStringLiteral("assets/") + file);
        QDir(dir.path()).mkpath(QStringLiteral("japanese"));
        TestSupport::writeFile(state.SettingsPath, TestSupport::cp932(QStringLiteral(
                                                       "[花子]\r\nTOTAL_HIT=100\r\nTOTAL_USE=4\r\n")));
        state.CurrentUser = kUser;
        state.TotalHits = 100;
        state.TotalUses = 4;
        ProgramWindows::registerAll(flow, services, historyEraser);
    }
    ~Program()
    {
        flow.deleteOpenWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void writeList(const QString& lines)
    {
        TestSupport::writeFile(folder() + QStringLiteral("japanese/grade1-2.txt"), lines.toUtf8());
    }

    // From the practice menu through the setup dialog to the practice window.
    Tmain3* openRun(int inputWay, int timeMode = 2)
    {
        flow.show(WindowId::PracticeMenu);
        if (!waitShown(QStringLiteral("Tmenu1")))
            return nullptr;
        QTest::mouseClick(
            shown(QStringLiteral("Tmenu1"))->findChild<QPushButton*>(QStringLiteral("Command1(2)")),
            Qt::LeftButton);
        if (!waitShown(QStringLiteral("Tnihongo")))
            return nullptr;
        QWidget* setup = shown(QStringLiteral("Tnihongo"));
        auto* list = setup->findChild<QListWidget*>(QStringLiteral("List1"));
        const QList<QListWidgetItem*> items = list->findItems(kList, Qt::MatchExactly);
        if (items.isEmpty())
            return nullptr;
        list->setCurrentItem(items.first());
        // On the button's round mark, which (with its text) is where a click takes.
        QTest::mouseClick(setup->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(inputWay)),
                          Qt::LeftButton, {}, QPoint(8, 12));
        setup->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(timeMode);
        QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("command1")), Qt::LeftButton);
        if (!waitShown(QStringLiteral("Tmain3")))
            return nullptr;
        return shown<Tmain3>(QStringLiteral("Tmain3"));
    }

    StoredHistoryEraser historyEraser{history};
};

// One of the two lines the guide widget draws: 0 the guide, 1 the typed part.
QImage linePicture(QWidget* window, int line)
{
    auto* lines = window->findChild<QWidget*>(QStringLiteral("GuideLines"));
    const int height = lines->height() / 2;
    return lines->grab(QRect(0, line * height, lines->width(), height))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int inkLevel(QRgb pixel)
{
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
}

// The columns where a line of the window shows ink, first and last.
struct InkSpan
{
    int first = -1;
    int last = -1;
};

// Every solid pixel of the typed part is green and lies on the guide's ink, the first in the same
// column; the guide itself shows ink. The guide's columns in *guideSpan, the typed part's in
// *typedSpan.
bool typedStandsUnderTheGuide(QWidget* window, InkSpan* guideSpan, InkSpan* typedSpan, QString* why)
{
    const QImage guide = linePicture(window, 0);
    const QImage typed = linePicture(window, 1);
    *guideSpan = {};
    *typedSpan = {};
    for (int x = 0; x < typed.width(); ++x) {
        for (int y = 0; y < typed.height(); ++y) {
            if (inkLevel(guide.pixel(x, y)) >= 128) {
                if (guideSpan->first < 0)
                    guideSpan->first = x;
                guideSpan->last = x;
            }
            const QRgb ink = typed.pixel(x, y);
            if (inkLevel(ink) < 128)
                continue;
            if (typedSpan->first < 0)
                typedSpan->first = x;
            typedSpan->last = x;
            if (qGreen(ink) < 128 || qRed(ink) > 64 || qBlue(ink) > 64) {
                *why = QStringLiteral("typed ink at (%1, %2) is not green").arg(x).arg(y);
                return false;
            }
            if (inkLevel(guide.pixel(x, y)) < 32) {
                *why = QStringLiteral("typed ink at (%1, %2) is not under the guide").arg(x).arg(y);
                return false;
            }
        }
    }
    if (guideSpan->first < 0) {
        *why = QStringLiteral("the guide shows no ink in its line");
        return false;
    }
    if (typedSpan->first >= 0 && typedSpan->first != guideSpan->first) {
        *why = QStringLiteral("typed part starts at column %1, the guide at %2")
                   .arg(typedSpan->first)
                   .arg(guideSpan->first);
        return false;
    }
    return true;
}

// Types the next strokes the run asks for: romaji by the character, kana by the key's place.
void typeStrokes(Tmain3* run, int inputWay, int strokes)
{
    for (int stroke = 0; stroke < strokes; ++stroke) {
        const std::optional<KeyStroke> next = run->engine().nextStroke();
        QVERIFY(next);
        if (inputWay == 0)
            QTest::keyClick(run,
                            KeyboardModel::AsciiLower(*KeyboardModel::KeyCharacter(next->key)).toLatin1());
        else
            pressKey(next->key, next->shift, QStringLiteral("x"));
    }
}

QImage boxPicture(QWidget* box)
{
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 32, 32);
}

} // namespace

class tst_JapaneseDrill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void setupDialogLooksLikeTheOthers();
    void setupTellsAMissingList();
    void romajiFollowsTheSpellingTyped();
    void kanaJudgesEveryKeyByItsPlace();
    void yenKeyAndRoKeyAreTwoKeys();
    void timedRunEndsOnceAndLeadsBackToTheSetup();
    void shortGuideIsCentredWithTheTypedPartUnderIt_data();
    void shortGuideIsCentredWithTheTypedPartUnderIt();
    void longGuideKeepsTheNextKeyInSight_data();
    void longGuideKeepsTheNextKeyInSight();
    void anItemNoKeyTypesIsPassedOver();
    void finalNWithTheNextItem_data();
    void finalNWithTheNextItem();
    void keyCountsAreTheKeysPressed();
    void aMissIsShownWhereItHappened();
    void shiftIsShownWhenTheNextKeyNeedsIt();
    void kanaKeysInRomajiAreExplained();
    void everyShippedItemFitsItsLines();
};

void tst_JapaneseDrill::initTestCase()
{
    JapaneseFont::install();
}

void tst_JapaneseDrill::cleanup()
{
    TestSupport::deleteAllWindows();
}

void tst_JapaneseDrill::setupDialogLooksLikeTheOthers()
{
    Program p;
    p.writeList(QStringLiteral("学校\tがっこう\n"));
    p.flow.show(WindowId::JapaneseSetup);
    QVERIFY(waitShown(QStringLiteral("Tnihongo")));
    QWidget* setup = shown(QStringLiteral("Tnihongo"));
    QCOMPARE(setup->windowTitle(), QStringLiteral("日本語入力練習"));
    QVERIFY(!(setup->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)));
    QCOMPARE(setup->minimumSize(), setup->maximumSize());
    QCOMPARE(labelText(setup, "Label1"), QStringLiteral("練習リスト(&L)"));
    QCOMPARE(labelText(setup, "Label3"), QStringLiteral("入力方式"));
    QCOMPARE(setup->findChild<QPushButton*>(QStringLiteral("Command2"))->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    auto* list = setup->findChild<QListWidget*>(QStringLiteral("List1"));
    QVERIFY(!list->findItems(kList, Qt::MatchExactly).isEmpty());
    QVERIFY(!list->findItems(QStringLiteral("登録日本語"), Qt::MatchExactly).isEmpty());
    QVERIFY(setup->findChild<QRadioButton*>(QStringLiteral("Option1(0)"))->isChecked());
    QCOMPARE(TestSupport::childrenOutside(*setup, 3), QStringList());

    // Tab goes list, input way, time mode, OK, cancel; Escape leads back to the practice menu.
    QCOMPARE(QApplication::focusWidget(), list);
    const QStringList order{QStringLiteral("Option1(0)"), QStringLiteral("Combo1"),
                            QStringLiteral("command1"), QStringLiteral("Command2")};
    for (const QString& next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget(); // the combo's line edit
        QCOMPARE(focus ? focus->objectName() : QString(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitShown(QStringLiteral("Tmenu1")));
}

void tst_JapaneseDrill::setupTellsAMissingList()
{
    Program p;
    p.flow.show(WindowId::JapaneseSetup);
    QVERIFY(waitShown(QStringLiteral("Tnihongo")));
    QWidget* setup = shown(QStringLiteral("Tnihongo"));
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("command1")), Qt::LeftButton);
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].text, QStringLiteral("練習したいリストを\r\n選んでください"));

    setup->findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("command1")), Qt::LeftButton);
    QCOMPARE(p.boxes.shown.size(), 2);
    QVERIFY2(p.boxes.shown[1].text.endsWith(
                 QDir::toNativeSeparators(p.folder() + QStringLiteral("japanese/grade1-2.txt"))),
             qPrintable(p.boxes.shown[1].text));
    QCOMPARE(p.boxes.shown[1].icon, BoxIcon::Warning);
    QCOMPARE(shown(QStringLiteral("Tnihongo")), setup);
}

void tst_JapaneseDrill::romajiFollowsTheSpellingTyped()
{
    Program p;
    p.writeList(QStringLiteral("学校\tがっこう\n"));
    Tmain3* run = p.openRun(0);
    QVERIFY(run);
    QCOMPARE(labelText(run, "Label1"), QStringLiteral("学校"));
    QCOMPARE(labelText(run, "Label14"), QStringLiteral("がっこう"));
    QCOMPARE(run->guideLines().shownGuide(), QStringLiteral("gakkou"));
    QCOMPARE(run->guideLines().shownTyped(), QString());
    // The keyboard lights G, the first key of the guide.
    const AssetImages assets(p.state.AppDir);
    const QImage sheet = assets.image(AssetImages::Asset::TileSheet);
    const int g = *KeyboardModel::KeyIndexOf(u'G');
    QTRY_COMPARE(boxPicture(run->keyboardPanel().keyBox(g - 1)),
                 sheet.copy(QRect(KeyboardModel::TileOrigin(g, KeyboardModel::TileSet::Lit), QSize(32, 32)))
                     .convertToFormat(QImage::Format_RGB32));

    // "gaxtu" takes the small っ alone: the guide follows, a wrong key is a miss that does not
    // advance.
    QTest::keyClicks(run, QStringLiteral("gaxq"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    // The kana typed in full give the speed the levels measure: が so far, っ half typed.
    QCOMPARE(p.state.RunKana, 1);
    QCOMPARE(run->guideLines().shownGuide(), QStringLiteral("gaxtukou"));
    QCOMPARE(run->guideLines().shownTyped(), QStringLiteral("gax"));
    QCOMPARE(run->engine().targetKeyIndex(), *KeyboardModel::KeyIndexOf(u'T'));
    QTest::keyClicks(run, QStringLiteral("tukou"));
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("8"));
    // A list of one item gives it again, untyped.
    QCOMPARE(run->guideLines().shownTyped(), QString());
    QCOMPARE(p.state.TotalHits, 108);
    QCOMPARE(p.state.RunKana, 4);

    QTest::keyClick(run, Qt::Key_Escape);
    QVERIFY(waitShown(QStringLiteral("Tnihongo")));
    QCOMPARE(p.boxes.shown.last().title, QStringLiteral("日本語入力練習 EXIT"));
    QVERIFY2(p.boxes.shown.last().text.contains(QStringLiteral("速さ")),
             qPrintable(p.boxes.shown.last().text));
}

void tst_JapaneseDrill::kanaJudgesEveryKeyByItsPlace()
{
    Program p;
    // Every kana legend of the keyboard, unshifted then shifted, and a voiced and a semi-voiced
    // kana, which are two keys each.
    QString reading = kUnshifted;
    reading.remove(u'゛').remove(u'゜');
    for (const auto& [kana, key] : kShifted)
        reading += kana;
    reading += QStringLiteral("がぱ");
    p.writeList(QStringLiteral("全部のキー\t") + reading + u'\n');
    Tmain3* run = p.openRun(1);
    QVERIFY(run);
    QCOMPARE(labelText(run, "Label14"), reading);

    int strokes = 0;
    int misses = 0;
    // The text an input method's kana mode or a latin layout gives does not matter: the place does.
    const auto type = [&](int key, bool shift) {
        QCOMPARE(run->engine().targetKeyIndex(), key);
        pressKey(key, shift, QStringLiteral("x"));
        ++strokes;
        QVERIFY2(labelText(run, "Label5") == QString::number(misses),
                 qPrintable(QStringLiteral("key %1 shift %2 missed").arg(key).arg(shift)));
        QCOMPARE(labelText(run, "Label4"), QString::number(strokes));
    };
    for (const QChar kana : reading.left(reading.size() - 2 - kShifted.size())) {
        type(keyOfKana(kana), false);
        if (QTest::currentTestFailed())
            return;
    }
    for (const auto& [kana, key] : kShifted) {
        type(key, true);
        if (QTest::currentTestFailed())
            return;
    }
    type(keyOfKana(u'か'), false);
    type(keyOfKana(u'゛'), false);
    type(keyOfKana(u'は'), false);
    // A miss: the next item is the same one, its first key ぬ; Shift on it is another key.
    pressKey(keyOfKana(u'ぬ'), true, QStringLiteral("ぬ"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    misses = 1;
    type(keyOfKana(u'゜'), false); // still the ぱ
    QCOMPARE(run->guideLines().shownTyped(), QString());
    // A voiced kana is two keys and one kana.
    QCOMPARE(p.state.RunKana, int(reading.size()));
}

void tst_JapaneseDrill::yenKeyAndRoKeyAreTwoKeys()
{
    Program p;
    p.writeList(QStringLiteral("ローロー\tろーろー\n"));
    Tmain3* run = p.openRun(1);
    QVERIFY(run);
    // The keyboard shows the kana legends, the ろ key lit as the first key to type.
    const AssetImages assets(p.state.AppDir);
    const QImage sheet = assets.image(AssetImages::Asset::KanaTileSheet);
    QTRY_COMPARE(boxPicture(run->keyboardPanel().keyBox(47)),
                 sheet.copy(QRect(KeyboardModel::TileOrigin(48, KeyboardModel::TileSet::Lit), QSize(32, 32)))
                     .convertToFormat(QImage::Format_RGB32));
    QCOMPARE(boxPicture(run->keyboardPanel().keyBox(0)),
             sheet.copy(QRect(KeyboardModel::TileOrigin(1, KeyboardModel::TileSet::Normal), QSize(32, 32)))
                 .convertToFormat(QImage::Format_RGB32));
    // The guide names them as their caps print them: the ろ key ＼, the ¥ key ¥ (an underscore would
    // read as Shift+ろ).
    QCOMPARE(run->guideLines().shownGuide(), QStringLiteral("ろ[＼] ー[¥] ろ[＼] ー[¥]"));
    // Both keys type a backslash in a latin layout; only the scan code tells them apart.
    pressKey(13, false, QStringLiteral("\\")); // the yen key, where ろ is asked for
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    pressKey(48, false, QStringLiteral("\\"));
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("1"));
    QCOMPARE(run->engine().targetKeyIndex(), 13);
    pressKey(48, false, QStringLiteral("\\")); // the ろ key, where ー is asked for
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("2"));
    pressKey(13, false, QStringLiteral("\\"));
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("2"));
    // The key counts keep each key's ask and its miss under its own index, the ろ key's too.
    QCOMPARE(p.state.RunKeys.targets[13], 1);
    QCOMPARE(p.state.RunKeys.misses[13], 1);
    QCOMPARE(p.state.RunKeys.targets[48], 1);
    QCOMPARE(p.state.RunKeys.misses[48], 1);
}

void tst_JapaneseDrill::timedRunEndsOnceAndLeadsBackToTheSetup()
{
    Program p;
    p.writeList(QStringLiteral("犬\tいぬ\n猫\tねこ\n"));
    Tmain3* run = p.openRun(0, 0);
    QVERIFY(run);
    QVERIFY(run->isTimerRunning());
    const QString reading = labelText(run, "Label14");
    QTest::keyClicks(run, reading == QStringLiteral("いぬ") ? QStringLiteral("inu") : QStringLiteral("neko"));
    const int hits = labelText(run, "Label4").toInt();
    QVERIFY(hits >= 3);
    QPointer<Tmain3> left = run;
    p.monotonic.ms = 31'000;
    run->onTimer1();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].title, QStringLiteral("日本語３０秒モード"));
    QCOMPARE(p.boxes.shown[0].text,
             QStringLiteral("ヒット : %1\r\nミス    : 0\r\nスコア : %1\r\n速さ    : %2 打/秒")
                 .arg(hits)
                 .arg(QString::number(hits / 30.0, 'f', 1)));
    QVERIFY(waitShown(QStringLiteral("Tnihongo")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(left.isNull());
    // The run is the user's practice: the totals count it.
    QCOMPARE(TestSupport::readFile(p.state.SettingsPath),
             TestSupport::cp932(QStringLiteral("[花子]\r\nTOTAL_HIT=%1\r\nTOTAL_USE=5\r\n").arg(100 + hits)));
    // And the history keeps it as the Japanese drill's, with its list and input way.
    int kept = 0;
    QVERIFY(p.history.forEachRun(kUser, [&](const RunRecord& r) {
        ++kept;
        QCOMPARE(r.drill, Drill::Japanese);
        QCOMPARE(r.listName, kList);
        QCOMPARE(r.inputWay, 0);
        QCOMPARE(r.course, 0);
        QCOMPARE(r.timeMode, 0);
        QCOMPARE(r.hits, hits);
    }));
    QCOMPARE(kept, 1);
}

void tst_JapaneseDrill::shortGuideIsCentredWithTheTypedPartUnderIt_data()
{
    QTest::addColumn<int>("inputWay");
    QTest::addColumn<int>("strokes");
    QTest::addColumn<QString>("typed");
    QTest::newRow("romaji, at the start") << 0 << 0 << QString();
    QTest::newRow("romaji, three keys typed") << 0 << 3 << QStringLiteral("gak");
    QTest::newRow("kana, at the start") << 1 << 0 << QString();
    // The voiced が is two keys, the small っ a shifted one.
    QTest::newRow("kana, two kana typed") << 1 << 3 << QStringLiteral("が[T+@] っ[⇧Z]");
}

void tst_JapaneseDrill::shortGuideIsCentredWithTheTypedPartUnderIt()
{
    QFETCH(int, inputWay);
    QFETCH(int, strokes);
    QFETCH(QString, typed);
    Program p;
    p.writeList(QStringLiteral("学校\tがっこう\n"));
    Tmain3* run = p.openRun(inputWay);
    QVERIFY(run);
    typeStrokes(run, inputWay, strokes);
    QCOMPARE(labelText(run, "Label4"), QString::number(strokes));
    QCOMPARE(run->guideLines().shownTyped(), typed);
    QApplication::processEvents();
    // What the window really paints in the lines, not what the labels hold.
    InkSpan guide;
    InkSpan done;
    QString why;
    QVERIFY2(typedStandsUnderTheGuide(run, &guide, &done, &why), qPrintable(why));
    QCOMPARE(done.first >= 0, strokes > 0);
    // The guide stands in the middle of its line, give or take a character's bearing.
    const int width = run->guideLines().width();
    QVERIFY2(
        qAbs(guide.first - (width - 1 - guide.last)) <= 12,
        qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(guide.first).arg(guide.last).arg(width)));
}

void tst_JapaneseDrill::longGuideKeepsTheNextKeyInSight_data()
{
    QTest::addColumn<int>("inputWay");
    QTest::addColumn<int>("strokes");
    QTest::newRow("romaji, at the start") << 0 << 0;
    QTest::newRow("romaji, far into a long sentence") << 0 << 60;
    QTest::newRow("kana, shifted keys in the guide") << 1 << 3;
    QTest::newRow("kana, far into a long sentence") << 1 << 30;
}

void tst_JapaneseDrill::longGuideKeepsTheNextKeyInSight()
{
    QFETCH(int, inputWay);
    QFETCH(int, strokes);
    Program p;
    const QString reading = QStringLiteral(
        "きょうは、とてもいいてんきですね。あしたもはれるでしょうか。しゅくだいをわすれないでね。");
    p.writeList(QStringLiteral("長い文\t") + reading + u'\n');
    Tmain3* run = p.openRun(inputWay);
    QVERIFY(run);
    typeStrokes(run, inputWay, strokes);
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("0"));
    QCOMPARE(labelText(run, "Label4"), QString::number(strokes));
    QApplication::processEvents();
    InkSpan guide;
    InkSpan done;
    QString why;
    QVERIFY2(typedStandsUnderTheGuide(run, &guide, &done, &why), qPrintable(why));
    // What is typed so far ends inside the line, with room after it for the keys to come; a kana
    // line begins with a kana, never with the end of one cut off.
    const int width = run->guideLines().width();
    const GuideLines& lines = run->guideLines();
    QVERIFY2(done.last < width * 3 / 4 || lines.xOf(int(lines.guide().size())) <= width,
             qPrintable(QString::number(done.last)));
    QVERIFY(lines.xOf(lines.typed() + 1) <= width);
    QVERIFY(!run->guideLines().shownGuide().startsWith(u']'));
    if (inputWay == 1)
        QVERIFY(run->guideLines().shownGuide().at(1) == u'[');
    QCOMPARE(done.last >= 0, strokes > 0);
}

void tst_JapaneseDrill::anItemNoKeyTypesIsPassedOver()
{
    // Items that did not come through the list's checks (a kanji in the reading).
    Program p;
    for (int way : {0, 1}) {
        p.state.InputWay = int16_t(way);
        p.state.TimeMode = TimeModeValue::Unlimited;
        p.state.JapaneseItems = {{QStringLiteral("漢字"), QStringLiteral("漢字")},
                                 {QStringLiteral("犬"), QStringLiteral("いぬ")}};
        for (int run = 0; run < 5; ++run) {
            QPointer<Tmain3> window = TestSupport::openShown(new Tmain3(p.services));
            QCOMPARE(labelText(window, "Label14"), QStringLiteral("いぬ"));
            QVERIFY(window->engine().nextStroke());
            delete window;
        }
    }
}

void tst_JapaneseDrill::finalNWithTheNextItem_data()
{
    QTest::addColumn<bool>("singleFinalN");
    QTest::addColumn<QString>("typed"); // ほん then やま
    QTest::newRow("nn, option off") << false << QStringLiteral("honnyama");
    QTest::newRow("n', option off") << false << QStringLiteral("hon'yama");
    QTest::newRow("nn, option on") << true << QStringLiteral("honnyama");
    QTest::newRow("n', option on") << true << QStringLiteral("hon'yama");
    QTest::newRow("n, option on") << true << QStringLiteral("honyama");
}

// With the option a single n also ends the item: the next key goes to the next item only when it
// cannot go on with the ん. The two items take turns, as a list never gives one twice running.
void tst_JapaneseDrill::finalNWithTheNextItem()
{
    QFETCH(bool, singleFinalN);
    QFETCH(QString, typed);
    Program p;
    p.state.SingleFinalN = singleFinalN;
    p.writeList(QStringLiteral("本\tほん\n山\tやま\n"));
    Tmain3* run = p.openRun(0);
    QVERIFY(run);
    if (labelText(run, "Label14") == QStringLiteral("やま"))
        QTest::keyClicks(run, QStringLiteral("yama"));
    QCOMPARE(labelText(run, "Label14"), QStringLiteral("ほん"));
    const int before = labelText(run, "Label4").toInt();
    QTest::keyClicks(run, typed);
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("0"));
    QCOMPARE(labelText(run, "Label4").toInt(), before + int(typed.size()));
    QCOMPARE(labelText(run, "Label14"), QStringLiteral("ほん"));
    QCOMPARE(run->guideLines().shownTyped(), QString());
}

// A run typed in other spellings than the guide's: each key's count is the keys pressed, none
// is counted on a key of the guide's spelling that was never pressed.
void tst_JapaneseDrill::keyCountsAreTheKeysPressed()
{
    Program p;
    p.writeList(QStringLiteral("試し\tしつっあんい\n"));
    Tmain3* run = p.openRun(0);
    QVERIFY(run);
    QCOMPARE(run->guideLines().shownGuide(), QStringLiteral("shitsuxtuanni"));
    const QString typed = QStringLiteral("situxtuan'i");
    QTest::keyClicks(run, typed);
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("0"));
    KeyTally expected;
    for (const QChar key : typed)
        ++expected.targets[size_t(JisKeys::strokeOfCharacter(char(key.unicode()))->key)];
    QCOMPARE(p.state.RunKeys.targets, expected.targets);
    QCOMPARE(p.state.RunKeys.misses, expected.misses);
    // A miss stays the asked key's: Q where S was asked.
    QTest::keyClick(run, 'q');
    QCOMPARE(p.state.RunKeys.misses[size_t(*KeyboardModel::KeyIndexOf(u'S'))], 1);
    QCOMPARE(p.state.RunKeys.misses[size_t(*KeyboardModel::KeyIndexOf(u'Q'))], 0);
}

namespace {

// Pixels of a picture in the miss colour: strong red, little green or blue.
int redPixels(const QImage& picture)
{
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            red += qRed(pixel) > 180 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
        }
    return red;
}

int yellowPixels(const QImage& picture)
{
    int yellow = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            yellow += qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) < 100;
        }
    return yellow;
}

} // namespace

// After a miss the wrong key shows red on the keyboard beside the lit key, and the guide's place
// of the miss is marked; both go back when the right key comes.
void tst_JapaneseDrill::aMissIsShownWhereItHappened()
{
    for (const int inputWay : {0, 1}) {
        Program p;
        p.writeList(QStringLiteral("学校\tがっこう\n"));
        Tmain3* run = p.openRun(inputWay);
        QVERIFY(run);
        const AssetImages assets(p.state.AppDir);
        const QImage sheet =
            assets.image(inputWay == 0 ? AssetImages::Asset::TileSheet : AssetImages::Asset::KanaTileSheet);
        const auto tile = [&](int key, KeyboardModel::TileSet set) {
            return sheet.copy(QRect(KeyboardModel::TileOrigin(key, set), QSize(32, 32)))
                .convertToFormat(QImage::Format_RGB32);
        };
        const int q = *KeyboardModel::KeyIndexOf(u'Q');
        const int g = run->engine().targetKeyIndex();
        QWidget* wrong = run->keyboardPanel().keyBox(q - 1);
        QWidget* lit = run->keyboardPanel().keyBox(g - 1);
        QTRY_COMPARE(boxPicture(wrong), tile(q, KeyboardModel::TileSet::Normal));
        const auto guidePlace = [&] {
            const GuideLines& lines = run->guideLines();
            const int left = lines.xOf(lines.typed());
            const int right = lines.xOf(lines.typed() + 1);
            return linePicture(run, 0).copy(left, 0, right - left, lines.height() / 2);
        };
        QCOMPARE(redPixels(guidePlace()), 0);

        if (inputWay == 0)
            QTest::keyClick(run, 'q');
        else
            pressKey(q, false, QStringLiteral("q"));
        QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
        QApplication::processEvents();
        QVERIFY(redPixels(boxPicture(wrong)) > 100);
        QCOMPARE(redPixels(boxPicture(lit)), 0);
        QCOMPARE(boxPicture(lit), tile(g, KeyboardModel::TileSet::Lit));
        QVERIFY(run->guideLines().missMarked());
        QVERIFY(redPixels(guidePlace()) > 50);

        typeStrokes(run, inputWay, 1);
        QApplication::processEvents();
        QCOMPARE(boxPicture(wrong), tile(q, KeyboardModel::TileSet::Normal));
        QVERIFY(!run->guideLines().missMarked());
        QCOMPARE(redPixels(linePicture(run, 0)), 0);
    }
}

void tst_JapaneseDrill::shiftIsShownWhenTheNextKeyNeedsIt()
{
    Program p;
    // In かな, っ is Shift with a left-hand key, so the right Shift, and 。 with a right-hand one.
    p.writeList(QStringLiteral("あっ。\tあっ。\n"));
    Tmain3* run = p.openRun(1);
    QVERIFY(run);
    const auto shiftShown = [&](bool right) {
        const ShiftKeyBox& box = run->shiftKey(right);
        return box.isLit() && yellowPixels(const_cast<ShiftKeyBox&>(box).grab().toImage()) > 100;
    };
    QApplication::processEvents();
    QVERIFY(!shiftShown(false) && !shiftShown(true));
    typeStrokes(run, 1, 1); // あ
    QApplication::processEvents();
    QVERIFY(shiftShown(true));
    QVERIFY(!shiftShown(false));
    typeStrokes(run, 1, 1); // っ
    QApplication::processEvents();
    QVERIFY(shiftShown(false));
    QVERIFY(!shiftShown(true));
    typeStrokes(run, 1, 1); // 。, and the item again
    QApplication::processEvents();
    QVERIFY(!shiftShown(false) && !shiftShown(true));
}

void tst_JapaneseDrill::kanaKeysInRomajiAreExplained()
{
    Program p;
    p.writeList(QStringLiteral("学校\tがっこう\n"));
    Tmain3* run = p.openRun(0);
    QVERIFY(run);
    QCOMPARE(labelText(run, "Hint"), QString());
    // The A key with かな lock on: the desktop gives ち.
    pressKey(*KeyboardModel::KeyIndexOf(u'A'), false, QStringLiteral("ち"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    QVERIFY(labelText(run, "Hint").contains(QStringLiteral("かな")));
    QTest::keyClick(run, Qt::Key_Escape);
    QVERIFY(waitShown(QStringLiteral("Tnihongo")));

    // In かな, a letter a ローマ字 spelling of the next kana begins with.
    run = p.openRun(1);
    QVERIFY(run);
    QCOMPARE(labelText(run, "Hint"), QString());
    pressKey(*KeyboardModel::KeyIndexOf(u'G'), false, QStringLiteral("g"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    QVERIFY(labelText(run, "Hint").contains(QStringLiteral("ローマ字")));
}

// Every shipped item, written and reading, in the window's own fonts: on its line, whole.
void tst_JapaneseDrill::everyShippedItemFitsItsLines()
{
    Program p;
    p.writeList(QStringLiteral("学校\tがっこう\n"));
    Tmain3* run = p.openRun(0);
    QVERIFY(run);
    int items = 0;
    for (int list = 0; list < int(JapaneseList::Table.size()); ++list) {
        if (list == JapaneseList::kRegisteredList)
            continue;
        const JapaneseList::Load load = JapaneseList::load(
            TestSupport::builtAppDir() + u'/' + JapaneseList::Table[size_t(list)].fileName.toString());
        QVERIFY(load.status == JapaneseList::Status::Loaded);
        for (const JapaneseList::Item& item : load.items) {
            ++items;
            run->showItem(item.written, item.reading);
            for (const char* name : {"Label1", "Label14"}) {
                const auto* label = run->findChild<QLabel*>(QLatin1String(name));
                const QFontInfo info(label->font());
                QVERIFY(info.pointSize() >= Tmain3::kSmallestPoints);
                const QRect room = label->contentsRect();
                const QRect needed =
                    QFontMetrics(label->font())
                        .boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
                QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1 needs %2 x %3 of %4 x %5")
                                                               .arg(label->text())
                                                               .arg(needed.width())
                                                               .arg(needed.height())
                                                               .arg(room.width())
                                                               .arg(room.height())));
                QVERIFY(label->wordWrap() ||
                        QFontMetrics(label->font()).horizontalAdvance(label->text()) <= room.width());
            }
        }
    }
    QVERIFY(items > 1000);
}

QTEST_MAIN(tst_JapaneseDrill)
#include "tst_JapaneseDrill.moc"
