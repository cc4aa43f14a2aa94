/*
 * Types words into the word drill's engine key by key and checks what it changes in the state,
 * what it reports to the view and which keys and fingers it lights. A rig fills the word list and
 * feeds keys to JudgeWordKey, while recording doubles keep the view's lines and the drawing
 * surface's copies in order. The engine draws the next word when the last letter of a word is hit,
 * so a test that cares which word follows sets the random script before typing that letter.
 */
#include "word/WordEngine.h"

#include "app/AppState.h"
#include "practice/EngineDoubles.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A list of the given words.
struct Rig : EngineRig<WordEngine, RecordingWordView, &WordEngine::StartWordRun>
{
    // Fills the list from index 0 and makes all of it the range to draw from, both ends included.
    // Two words give FirstKey 0 and LastKey 1; an empty list gives LastKey -1, a range that ends
    // before it begins.
    explicit Rig(const QStringList& words)
    {
        for (qsizetype i = 0; i < words.size(); ++i)
            state.WordList[i] = words[i];
        state.FirstKey = 0;
        state.LastKey = int16_t(words.size() - 1);
    }

    // Each key is judged against the target that the key before it left. One string can therefore
    // run past the end of a word: on a list holding only GO, "gogo" types the word twice.
    void type(const QString& keys)
    {
        for (QChar key : keys)
            engine.JudgeWordKey(key);
    }
};

} // namespace

// Each test builds its own state and engine, so counters, log and random script do not carry over
// and a test can be run alone.
class tst_WordEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSetsUpTheRunWithoutDrawingTheKeyboard();
    void lettersMatchInTheWordsCaseSymbolsExactly_data();
    void lettersMatchInTheWordsCaseSymbolsExactly();
    void typedPartGrowsUnderTheWord();
    void missLeavesTheTarget();
    void missSoundFollowsTheOption_data();
    void missSoundFollowsTheOption();
    void lowerCaseWordLightsItsKeys();
    void nextWordIsNeverTheSameIndex();
    void twoWordsAlternateWithTheClockSeededSource();
    void singleWordListTakesTheSameWordAgain();
    void characterOnNoKeyLightsNothing();
    void rangeWithoutWordsDrawsNothing();
    void countersStopAtTheirLimit();
    void judgedKeysAreTalliedUnderTheTargetCharacter();
};

// The counters, finger and position first get values other than those expected, so that a start
// which forgot one of them would show. TotalHits is not cleared: the start reports it as 100.
void tst_WordEngine::startSetsUpTheRunWithoutDrawingTheKeyboard()
{
    Rig rig({u"dog"_s, u"Cat"_s});
    // Left over from a run before; the first word may repeat the previous one.
    rig.state.HitCount = 4;
    rig.state.MissCount = 2;
    rig.state.Score = 2;
    rig.state.FingerNo = 7;
    rig.state.CharPos = 3;
    rig.state.PrevTargetKey = 1;
    rig.random.script = {1};

    rig.engine.StartWordRun();

    QCOMPARE(rig.random.seeds, 1);
    QCOMPARE(rig.state.KeyLayout, u"1234567890-^\\QWERTYUIOP@[ASDFGHJKL;:]ZXCVBNM,./"_s);
    // One draw is enough: the scripted 1 equals PrevTargetKey and is still taken. Later in a run
    // such a draw is thrown away and made again.
    QCOMPARE(rig.random.ranges, (QList<std::pair<int, int>>{{0, 1}}));
    QCOMPARE(rig.state.TargetKey, 1);
    QCOMPARE(rig.state.PrevTargetKey, 1);
    QCOMPARE(rig.state.HitCount, 0);
    QCOMPARE(rig.state.MissCount, 0);
    QCOMPARE(rig.state.Score, 0);
    QCOMPARE(rig.state.FingerNo, 0);
    // CharPos counts from 1 and points at the letter to type next, not at the last one typed.
    QCOMPARE(rig.state.CharPos, 1);
    QCOMPARE(rig.state.WordLength, 3);
    QCOMPARE(rig.state.TargetChar, u"C"_s);
    // C stands at index 39 of KeyLayout, counted from 0, and TargetBox holds that number, or -1
    // for no key. targetKeyIndex() counts from 1 instead and gives 40, or 0 for no key.
    QCOMPARE(rig.state.TargetBox, 39);
    QCOMPARE(rig.view.log, (QStringList{u"word Cat"_s, u"typed "_s, u"hits 0"_s, u"misses 0"_s,
                                        u"total 100"_s, u"uses 5"_s, u"user 山田 太郎"_s}));
    QVERIFY(rig.surface.copies.isEmpty());
    QCOMPARE(rig.engine.targetKeyIndex(), 40);
    QCOMPARE(rig.engine.targetKeyCharacter(), QChar(u'C'));
}

// A letter is a hit in either case, but a symbol has to be the very character in the word. Shift
// and the semicolon key give a plus sign on a Japanese keyboard, and that is a miss.
void tst_WordEngine::lettersMatchInTheWordsCaseSymbolsExactly_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<bool>("hit");

    QTest::newRow("a for A") << u"A"_s << QChar(u'a') << true;
    QTest::newRow("A for A") << u"A"_s << QChar(u'A') << true;
    QTest::newRow("A for a") << u"a"_s << QChar(u'A') << true;
    QTest::newRow("a for a") << u"a"_s << QChar(u'a') << true;
    QTest::newRow("semicolon") << u";"_s << QChar(u';') << true;
    QTest::newRow("shifted semicolon") << u";"_s << QChar(u'+') << false;
    QTest::newRow("shifted 1") << u"1"_s << QChar(u'!') << false;
    QTest::newRow("backslash on the yen key") << u"\\"_s << QChar(u'\\') << true;
    QTest::newRow("backspace") << u"A"_s << QChar(u'\b') << false;
    QTest::newRow("enter") << u"a"_s << QChar(u'\r') << false;
    QTest::newRow("dotless i for I") << u"I"_s << QChar(u'\u0131') << false;
    QTest::newRow("long s for s") << u"s"_s << QChar(u'\u017F') << false;
    QTest::newRow("Kelvin sign for k") << u"k"_s << QChar(u'\u212A') << false;
    QTest::newRow("full-width a") << u"a"_s << QChar(u'\uFF41') << false;
}

// The words in the rows are one character long, so a hit also ends the word and moves TargetKey to
// the scripted index 1, while a miss leaves it at 0.
void tst_WordEngine::lettersMatchInTheWordsCaseSymbolsExactly()
{
    QFETCH(QString, word);
    QFETCH(QChar, typed);
    QFETCH(bool, hit);

    Rig rig({word, u"ZZ"_s});
    rig.startOn(0);
    rig.random.script = {1};

    rig.engine.JudgeWordKey(typed);

    QCOMPARE(rig.state.HitCount, hit ? 1 : 0);
    QCOMPARE(rig.state.MissCount, hit ? 0 : 1);
    QCOMPARE(rig.state.TotalHits, hit ? 101 : 100);
    QCOMPARE(rig.state.TargetKey, hit ? 1 : 0);
    QCOMPARE(rig.view.count(u"beep"_s), hit ? 0 : 1);
}

// The typed part is padded with blanks to the length of the word, so Cat gives "C" and two blanks,
// then "Ca" and one.
void tst_WordEngine::typedPartGrowsUnderTheWord()
{
    Rig rig({u"Cat"_s, u"dog"_s});
    rig.startOn(0);

    rig.type(u"c"_s);
    QCOMPARE(rig.view.log, (QStringList{u"hits 1"_s, u"total 101"_s, u"typed C  "_s}));
    QCOMPARE(rig.state.TypedChar, u"C"_s);
    QCOMPARE(rig.state.CharPos, 2);
    QCOMPARE(rig.state.TargetChar, u"a"_s);
    QCOMPARE(rig.state.TargetBox, 25);

    rig.type(u"A"_s);
    QCOMPARE(rig.view.last(u"typed"_s), u"Ca "_s);
    QCOMPARE(rig.state.TargetChar, u"t"_s);
    // Nothing is drawn at random while letters of the word are still to come.
    QVERIFY(rig.random.ranges.isEmpty());

    // Log and copies are emptied so that the comparisons below see the effect of the final letter
    // alone.
    rig.view.log.clear();
    rig.surface.copies.clear();
    rig.random.script = {1};
    rig.type(u"t"_s);
    // The completed word is never shown typed in full.
    QCOMPARE(rig.view.log, (QStringList{u"hits 3"_s, u"total 103"_s, u"word dog"_s, u"typed "_s}));
    QCOMPARE(rig.state.HitCount, 3);
    QCOMPARE(rig.state.TargetKey, 1);
    // PrevTargetKey takes the new index as soon as the word is chosen, ready to be ruled out in
    // the next draw.
    QCOMPARE(rig.state.PrevTargetKey, 1);
    QCOMPARE(rig.state.WordLength, 3);
    QCOMPARE(rig.state.CharPos, 1);
    QCOMPARE(rig.state.TargetChar, u"d"_s);
    QCOMPARE(rig.engine.typedPart(), QString());
    // "T" and its finger go back to normal, then "D" and its finger are lit.
    QCOMPARE(
        rig.surface.copies,
        (QList<SurfaceCopy>{{SurfaceCopy::KeyBox, 17, ImageSource::TileSheet, QRect(0, 32, 32, 32)},
                            {SurfaceCopy::FingerBox, 3, ImageSource::TallFinger, QRect(0, 0, 32, 64)},
                            {SurfaceCopy::KeyBox, 27, ImageSource::TileSheet, QRect(320, 128, 32, 32)},
                            {SurfaceCopy::FingerBox, 2, ImageSource::TallFingerLit, QRect(0, 0, 32, 64)}}));
}

// A miss may change only MissCount: a "hits", "total" or "typed" line in the log would mean that
// the word had moved on.
void tst_WordEngine::missLeavesTheTarget()
{
    Rig rig({u"Cat"_s, u"dog"_s});
    rig.startOn(0);
    rig.type(u"c"_s);
    rig.view.log.clear();
    rig.surface.copies.clear();

    rig.type(u"x"_s);

    QCOMPARE(rig.view.log, (QStringList{u"misses 1"_s, u"beep"_s}));
    QCOMPARE(rig.state.HitCount, 1);
    QCOMPARE(rig.state.TotalHits, 101);
    QCOMPARE(rig.state.CharPos, 2);
    QCOMPARE(rig.state.TargetChar, u"a"_s);
    QCOMPARE(rig.state.TargetKey, 0);
    QCOMPARE(rig.engine.typedPart(), u"C  "_s);
    // The same key and finger are lit again; nothing goes back to normal.
    QCOMPARE(
        rig.surface.copies,
        (QList<SurfaceCopy>{{SurfaceCopy::KeyBox, 25, ImageSource::TileSheet, QRect(256, 128, 32, 32)},
                            {SurfaceCopy::FingerBox, 0, ImageSource::ShortFingerLit, QRect(0, 0, 32, 32)}}));
}

void tst_WordEngine::missSoundFollowsTheOption_data()
{
    QTest::addColumn<bool>("missSound");
    QTest::newRow("sound on beeps") << true;
    QTest::newRow("sound off is silent") << false;
}

void tst_WordEngine::missSoundFollowsTheOption()
{
    QFETCH(bool, missSound);
    Rig rig({u"Cat"_s, u"dog"_s});
    rig.state.MissSound = missSound;
    rig.startOn(0);
    rig.view.log.clear();

    rig.type(u"xc"_s);

    // The miss is counted and shown either way; only the sound goes.
    const QStringList miss = missSound ? QStringList{u"misses 1"_s, u"beep"_s} : QStringList{u"misses 1"_s};
    // Only the start of the log is compared, as the lines for the hit on c follow. With the sound
    // off that start is one line, and a beep right after it would go unseen, so the beeps are also
    // counted over the whole log.
    QCOMPARE(rig.view.log.mid(0, miss.size()), miss);
    QCOMPARE(rig.view.count(u"beep"_s), missSound ? 1 : 0);
    QCOMPARE(rig.state.MissCount, 1);
    QCOMPARE(rig.state.HitCount, 1);
}

void tst_WordEngine::lowerCaseWordLightsItsKeys()
{
    Rig rig({u"ab"_s, u"x"_s});
    rig.startOn(0);
    // Starting a run draws no keyboard, so the first key is lit by this repaint. After that
    // JudgeWordKey moves the light itself, from box 25 for a to box 41 for b.
    rig.display.RepaintKeyboard(rig.engine.targetKeyIndex(), rig.engine.targetKeyCharacter());
    QCOMPARE(rig.surface.litKeyBoxes(), QList<int>{25});
    QCOMPARE(rig.surface.litFingers(), QList<int>{0});

    rig.type(u"A"_s);
    QCOMPARE(rig.engine.typedPart(), u"a "_s); // the word's own case
    QCOMPARE(rig.surface.litKeyBoxes(), QList<int>{41});
    QCOMPARE(rig.surface.litFingers(), QList<int>{3});
    QCOMPARE(rig.state.FingerNo, 3);
}

// The draw is repeated until the index differs from the last one. The script gives 2 twice, thrown
// away both times, and then 0, which makes three draws from the range 0 to 2.
void tst_WordEngine::nextWordIsNeverTheSameIndex()
{
    Rig rig({u"A"_s, u"B"_s, u"A"_s});
    rig.startOn(2);

    rig.random.script = {2, 2, 0};
    rig.type(u"a"_s);
    // Index 0 holds the same text as index 2; only the index may not repeat.
    QCOMPARE(rig.state.TargetKey, 0);
    QCOMPARE(rig.state.PrevTargetKey, 0);
    QCOMPARE(rig.random.ranges, (QList<std::pair<int, int>>(3, {0, 2})));
}

// No script is needed: with two words and no repeats, the other word has to come next whatever the
// random source gives.
void tst_WordEngine::twoWordsAlternateWithTheClockSeededSource()
{
    AppState state;
    state.WordList[0] = u"if"_s;
    state.WordList[1] = u"GO"_s;
    // This word lies beyond LastKey, so drawing it would fail the check on the index in the loop.
    state.WordList[2] = u"unused"_s;
    state.FirstKey = 0;
    state.LastKey = 1;
    RecordingWordView view;
    RecordingSurface surface;
    KeyboardDisplay display(surface, state.FingerNo);
    ClockSeededRandom random;
    // The engine is declared after the objects it is given, so it is destroyed before them.
    WordEngine engine(state, view, display, random);
    engine.StartWordRun();

    for (int word = 0; word < 200; ++word) {
        // Index and text are copied before typing, because the last letter already moves the state
        // on to the next word.
        const int16_t before = state.TargetKey;
        QVERIFY(before == 0 || before == 1);
        const QString text = state.WordList[before];
        for (QChar letter : text)
            engine.JudgeWordKey(letter);
        QCOMPARE(state.TargetKey, int16_t(1 - before));
    }
    QCOMPARE(state.HitCount, 400);
    QCOMPARE(state.MissCount, 0);
}

// With a single word the rule against repeats has to give way, or the draw would never end. Four
// hits finish GO twice, hence two draws.
void tst_WordEngine::singleWordListTakesTheSameWordAgain()
{
    Rig rig({u"GO"_s});
    rig.startOn(0);
    rig.random.script = {0, 0};
    rig.type(u"gogo"_s);
    QCOMPARE(rig.state.HitCount, 4);
    QCOMPARE(rig.state.TargetKey, 0);
    QCOMPARE(rig.state.CharPos, 1);
    QCOMPARE(rig.random.ranges.size(), 2);
    QCOMPARE(rig.view.count(u"word GO"_s), 2);
}

void tst_WordEngine::characterOnNoKeyLightsNothing()
{
    // Such words never come from a word list file; the engine must still hold up.
    Rig rig({u"A B"_s, QString()});
    rig.startOn(0);
    rig.type(u"a"_s);
    // The blank has no key, so neither the hit that leads to it nor a full repaint may light
    // anything.
    QCOMPARE(rig.state.TargetChar, u" "_s);
    QCOMPARE(rig.state.TargetBox, -1);
    QCOMPARE(rig.engine.targetKeyIndex(), 0);
    QVERIFY(rig.surface.litKeyBoxes().isEmpty());
    QVERIFY(rig.surface.litFingers().isEmpty());
    rig.display.RepaintKeyboard(rig.engine.targetKeyIndex(), rig.engine.targetKeyCharacter());
    QVERIFY(rig.surface.litKeyBoxes().isEmpty());

    // An empty word cannot be typed at all: every key is a miss.
    rig.state.FirstKey = 1;
    rig.state.LastKey = 1;
    rig.startOn(1);
    QCOMPARE(rig.state.WordLength, 0);
    QCOMPARE(rig.state.TargetBox, -1);
    rig.type(u"a "_s);
    QCOMPARE(rig.state.MissCount, 2);
    // The hit on A belongs to the first run; the second start has cleared it.
    QCOMPARE(rig.state.HitCount, 0);
    // The -1 that stands for no key must not reach the surface as a box number.
    for (const SurfaceCopy& copy : std::as_const(rig.surface.copies))
        QVERIFY(copy.box >= 0 && copy.box < 48);
}

// With LastKey at -1 there is no index to draw, so the start has to see this before it asks for a
// random number. The run then has no word, and a key simply counts as a miss.
void tst_WordEngine::rangeWithoutWordsDrawsNothing()
{
    // What a failed load would give back; the setup dialog does not start a run on it.
    Rig rig({});
    QCOMPARE(rig.state.LastKey, -1);
    rig.engine.StartWordRun();
    QVERIFY(rig.random.ranges.isEmpty());
    QCOMPARE(rig.state.TargetKey, 0);
    QCOMPARE(rig.state.WordLength, 0);
    rig.type(u"a"_s);
    QCOMPARE(rig.state.MissCount, 1);
    QVERIFY(rig.surface.copies.isEmpty());
}

// The counters start one below their limits, so the first hit and the first miss reach them and
// the later ones must change nothing. With a and b as hits, HitCount goes from 32766 to 32767 and
// stays there.
void tst_WordEngine::countersStopAtTheirLimit()
{
    Rig rig({u"AB"_s, u"CD"_s});
    rig.startOn(0);
    rig.state.HitCount = 32766;
    rig.state.MissCount = 32766;
    rig.state.TotalHits = std::numeric_limits<int32_t>::max() - 1;

    rig.type(u"a!b!!"_s);

    QCOMPARE(rig.state.HitCount, 32767);
    QCOMPARE(rig.state.MissCount, 32767);
    QCOMPARE(rig.state.TotalHits, std::numeric_limits<int32_t>::max());
    QCOMPARE(rig.view.last(u"hits"_s), u"32767"_s);
    QCOMPARE(rig.view.last(u"misses"_s), u"32767"_s);
    QCOMPARE(rig.view.last(u"total"_s), u"2147483647"_s);
}

// A target is counted once, when a key is first judged on it, and a miss goes to the wanted
// character, not the typed one. The second z of "zz" is already waiting at the end but has not
// been counted.
void tst_WordEngine::judgedKeysAreTalliedUnderTheTargetCharacter()
{
    Rig rig({QStringLiteral("aB;"), QStringLiteral("zz")});
    rig.startOn(0);
    rig.random.script = {1};
    // a, then a miss on B, then B (the same ask) and the semicolon, then z of the next word.
    rig.type(QStringLiteral("aXb;z"));
    const KeyTally& keys = rig.state.RunKeys;
    const int a = *KeyboardModel::KeyIndexOf(u'A');
    const int b = *KeyboardModel::KeyIndexOf(u'B');
    const int semicolon = *KeyboardModel::KeyIndexOf(u';');
    const int z = *KeyboardModel::KeyIndexOf(u'Z');
    QCOMPARE(keys.targets[static_cast<size_t>(a)], 1);
    QCOMPARE(keys.targets[static_cast<size_t>(b)], 1);
    QCOMPARE(keys.misses[static_cast<size_t>(b)], 1);
    QCOMPARE(keys.targets[static_cast<size_t>(semicolon)], 1);
    QCOMPARE(keys.targets[static_cast<size_t>(z)], 1);
    // The sum catches counts under keys not looked at above, such as X. Five keys were typed, but
    // the miss and the hit on B share one target, which leaves 4.
    int all = 0;
    for (int32_t count : keys.targets)
        all += count;
    QCOMPARE(all, 4);
}

// No GUI is needed, as the drawing goes to a recording surface. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_WordEngine)
#include "tst_WordEngine.moc"
