// The practice windows as a screen reader sees them: one focused object whose name is the next key
// and its finger, changing with every key, and saying what was pressed and what is asked after a
// miss. Each drill's window is made as the program makes it; the keys go to whatever has the focus.
#include "app/SpeechOutput.h"
#include "japanese/Tmain3.h"
#include "position/Tmain.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "word/Tmain2.h"
#include "word/WordLists.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <map>

using TestSupport::labelText;

namespace {

// The finger of every key cap, written out from the keyboard apart from the program's table.
QString fingerOf(QChar key)
{
    static const std::map<QString, QString> kFingers{
        {QStringLiteral("12QAZ"), QStringLiteral("左手の小指")},
        {QStringLiteral("3WSX"), QStringLiteral("左手の薬指")},
        {QStringLiteral("4EDC"), QStringLiteral("左手の中指")},
        {QStringLiteral("56RTFGVB"), QStringLiteral("左手の人差し指")},
        {QStringLiteral("78YUHJNM"), QStringLiteral("右手の人差し指")},
        {QStringLiteral("9IK,"), QStringLiteral("右手の中指")},
        {QStringLiteral("0OL."), QStringLiteral("右手の薬指")},
        {QStringLiteral("-^\\P@[;:]/"), QStringLiteral("右手の小指")},
    };
    for (const auto& [keys, finger] : kFingers) {
        if (keys.contains(key.toUpper()))
            return finger;
    }
    return QString();
}

QString spoken(QChar key)
{
    static const std::map<QChar, QString> kSigns{
        {u';', QStringLiteral("セミコロン")}, {u':', QStringLiteral("コロン")},
        {u']', QStringLiteral("右角かっこ")}, {u',', QStringLiteral("カンマ")},
        {u'.', QStringLiteral("ピリオド")},   {u'/', QStringLiteral("スラッシュ")},
        {u' ', QStringLiteral("スペース")},   {u'-', QStringLiteral("マイナス")},
    };
    const auto sign = kSigns.find(key);
    return sign != kSigns.end() ? sign->second : QString(key.toUpper());
}

QString cueOf(QChar key)
{
    const QString finger = fingerOf(key);
    return QStringLiteral("次は ") + spoken(key) + (finger.isEmpty() ? QString() : u'、' + finger);
}

// The focused object of the active window, through the accessible tree.
QString focusedName(QWidget* window)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
    if (!tree)
        return QStringLiteral("(no accessible window)");
    QAccessibleInterface* focused = tree->focusChild();
    if (!focused)
        return QStringLiteral("(nothing focused)");
    if (!focused->state().focused)
        return QStringLiteral("(focus child not focused)");
    return focused->text(QAccessible::Name);
}

// Types into whatever holds the focus, as the keyboard does.
void typeKey(QChar character)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, character.toLatin1());
}

// A key press of the JIS keyboard by its X11 key code.
void pressScanCode(uint32_t code, bool shift)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, code, 0, 0, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, modifiers, code, 0, 0, QStringLiteral("x"));
    QApplication::sendEvent(target, &release);
}

class RecordingSpeech final : public SpeechOutput
{
public:
    void say(const QString& text) override { said.append(text); }
    QString check() override { return QString(); }
    QStringList said;
};

struct Fixture : ServicesFixture
{
    Fixture()
    {
        useBuiltProgram("[taro]\r\nTOTAL_HIT=100\r\nTOTAL_USE=4\r\n");
        state.CurrentUser = QStringLiteral("taro");
        state.TimeMode = TimeModeValue::Unlimited;
        services.speech = &speech;
    }
    ~Fixture()
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RecordingSpeech speech;
    QPointer<QWidget> window;
};

} // namespace

class tst_PracticeWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void positionDrillSaysEveryNextKey();
    void wordDrillSaysEveryNextKey();
    void japaneseDrillSaysTheKanaAndTheKey_data();
    void japaneseDrillSaysTheKanaAndTheKey();
    void speechFollowsTheOption();
};

void tst_PracticeWindow::positionDrillSaysEveryNextKey()
{
    Fixture f;
    f.state.FirstKey = 26; // the home row
    f.state.LastKey = 37;
    auto* run = TestSupport::openShown(new Tmain(f.services)).data();
    f.window = run;
    for (int key = 0; key < 12; ++key) {
        const QChar target = labelText(run, "Label1").at(0);
        const QString asked = cueOf(target == QChar(0x00A5) ? QChar(u'\\') : target);
        QCOMPARE(focusedName(run), asked);
        if (key % 3 == 2) {
            // A miss: a key that is never the home row's, and the same key is asked again.
            typeKey(u'q');
            QCOMPARE(focusedName(run), QStringLiteral("ミス、押したのは Q。") + asked);
        }
        typeKey(target.toLower());
    }
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("12"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("4"));
}

void tst_PracticeWindow::wordDrillSaysEveryNextKey()
{
    Fixture f;
    const WordLists::WordListLoad load = WordLists::LoadWordList(f.state.AppDir, 2, f.state);
    QVERIFY(load.lastIndex > 0);
    f.state.FirstKey = 0;
    f.state.LastKey = load.lastIndex;
    f.state.CourseNo = 2;
    auto* run = TestSupport::openShown(new Tmain2(f.services)).data();
    f.window = run;
    for (int key = 0; key < 30; ++key) {
        const QString word = labelText(run, "Label1");
        QVERIFY(f.state.CharPos >= 1 && f.state.CharPos <= word.size());
        const QChar target = word.at(f.state.CharPos - 1);
        QCOMPARE(focusedName(run), cueOf(target));
        if (key == 4) {
            const QChar wrong = target == u'x' ? u'z' : u'x';
            typeKey(wrong);
            QCOMPARE(focusedName(run),
                     QStringLiteral("ミス、押したのは ") + spoken(wrong) + u'。' + cueOf(target));
        }
        typeKey(target);
    }
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
}

void tst_PracticeWindow::japaneseDrillSaysTheKanaAndTheKey_data()
{
    QTest::addColumn<int>("inputWay");
    QTest::addColumn<QStringList>("cues"); // before each key
    QTest::addColumn<QString>("afterMiss");
    // ローマ字: the kana being typed and the key; a miss after the second key.
    QTest::newRow("romaji") << 0 << QStringList{QStringLiteral("次は ろ、R、左手の人差し指"),
                                                QStringLiteral("次は ろ、O、右手の薬指"),
                                                QStringLiteral("次は ば、B、左手の人差し指"),
                                                QStringLiteral("次は ば、A、左手の小指"),
                                                QStringLiteral("次は ぁ、X、左手の薬指"),
                                                QStringLiteral("次は ぁ、A、左手の小指")}
                            << QStringLiteral("ミス、押したのは Q。次は ば、B、左手の人差し指");
    // かな: the key's kana, its finger and Shift; ば is は then ゛.
    QTest::newRow("kana") << 1
                          << QStringList{QStringLiteral("次は ろ、右手の小指、シフトなし"),
                                         QStringLiteral("次は は、左手の人差し指、シフトなし"),
                                         QStringLiteral("次は 濁点、右手の小指、シフトなし"),
                                         QStringLiteral("次は ぁ、左手の薬指、シフトあり")}
                          << QStringLiteral("ミス、押したのは ぬ。次は 濁点、右手の小指、シフトなし");
}

void tst_PracticeWindow::japaneseDrillSaysTheKanaAndTheKey()
{
    QFETCH(int, inputWay);
    QFETCH(QStringList, cues);
    QFETCH(QString, afterMiss);
    Fixture f;
    f.state.InputWay = int16_t(inputWay);
    f.state.JapaneseItems = {{QStringLiteral("ろばぁ"), QStringLiteral("ろばぁ")}};
    auto* run = TestSupport::openShown(new Tmain3(f.services)).data();
    f.window = run;
    // The keys: romaji by character; kana by X11 key code (ろ 97, は F 41, ゛ @ 34, ぁ Shift+3 12).
    const QList<QChar> romaji{u'r', u'o', u'b', u'a', u'x', u'a'};
    const QList<QPair<uint32_t, bool>> kana{{97, false}, {41, false}, {34, false}, {12, true}};
    for (qsizetype key = 0; key < cues.size(); ++key) {
        QCOMPARE(focusedName(run), cues[key]);
        if (key == 2) {
            if (inputWay == 0)
                typeKey(u'q');
            else
                pressScanCode(10, false); // ぬ, the 1 key
            QCOMPARE(focusedName(run), afterMiss);
        }
        if (inputWay == 0)
            typeKey(romaji[key]);
        else
            pressScanCode(kana[key].first, kana[key].second);
    }
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));
    // The list's one item again, from its start.
    QCOMPARE(focusedName(run), cues.first());
}

void tst_PracticeWindow::speechFollowsTheOption()
{
    for (const bool speak : {false, true}) {
        Fixture f;
        f.state.SpeakGuide = speak;
        f.state.FirstKey = 26;
        f.state.LastKey = 37;
        auto* run = TestSupport::openShown(new Tmain(f.services)).data();
        f.window = run;
        const QString first = focusedName(run);
        typeKey(u'q');
        const QString missed = focusedName(run);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.boxes.shown.isEmpty());
        if (!speak) {
            QCOMPARE(f.speech.said, QStringList());
            continue;
        }
        // The start, the miss and the result box's title and text, in order.
        QCOMPARE(f.speech.said.size(), 3);
        QCOMPARE(f.speech.said[0], first);
        QCOMPARE(f.speech.said[1], missed);
        QCOMPARE(f.speech.said[2], f.boxes.shown.last().title + u'。' + f.boxes.shown.last().text);
    }
}

QTEST_MAIN(tst_PracticeWindow)
#include "tst_PracticeWindow.moc"
