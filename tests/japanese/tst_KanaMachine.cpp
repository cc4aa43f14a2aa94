// かな input: every key's kana unshifted and shifted, the ¥ key against the ろ key, and the
// judge of a reading typed by key place, voiced kana as two keys.
#include "japanese/JisKeys.h"
#include "japanese/KanaMachine.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The QtTest checks return without a value, so they cannot be used in a function that returns a
// machine. A reading that cannot be built ends the whole program instead.
KanaMachine machineOf(const QString& reading)
{
    auto machine = KanaMachine::build(reading);
    if (!machine)
        qFatal("no machine for %s", qPrintable(reading));
    return *machine;
}

} // namespace

class tst_KanaMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKey_data();
    void everyKey();
    void yenAgainstRo();
    void strokesOfEveryKana();
    void judgesByKey_data();
    void judgesByKey();
    void romajiKeys_data();
    void romajiKeys();
    void untypeable();
};

// The JIS kana assignment as printed on the key caps, row by row, with the X11 key code of each
// key: key index, key code, unshifted kana, shifted kana (empty: none).
void tst_KanaMachine::everyKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shifted");

    // The kana are zero-terminated UTF-16 strings, so u"" becomes an empty QString, meaning that
    // the key has no shifted kana.
    struct Row
    {
        const char* name;
        int scanCode;
        const char16_t* plain;
        const char16_t* shifted;
    };
    // clang-format off
    const Row rows[] = {
        {"1", 10, u"ぬ", u""}, {"2", 11, u"ふ", u""}, {"3", 12, u"あ", u"ぁ"}, {"4", 13, u"う", u"ぅ"},
        {"5", 14, u"え", u"ぇ"}, {"6", 15, u"お", u"ぉ"}, {"7", 16, u"や", u"ゃ"}, {"8", 17, u"ゆ", u"ゅ"},
        {"9", 18, u"よ", u"ょ"}, {"0", 19, u"わ", u"を"}, {"-", 20, u"ほ", u""}, {"^", 21, u"へ", u""},
        {"yen", 132, u"ー", u""},
        {"Q", 24, u"た", u""}, {"W", 25, u"て", u""}, {"E", 26, u"い", u"ぃ"}, {"R", 27, u"す", u""},
        {"T", 28, u"か", u""}, {"Y", 29, u"ん", u""}, {"U", 30, u"な", u""}, {"I", 31, u"に", u""},
        {"O", 32, u"ら", u""}, {"P", 33, u"せ", u""}, {"@", 34, u"゛", u""}, {"[", 35, u"゜", u"「"},
        {"A", 38, u"ち", u""}, {"S", 39, u"と", u""}, {"D", 40, u"し", u""}, {"F", 41, u"は", u""},
        {"G", 42, u"き", u""}, {"H", 43, u"く", u""}, {"J", 44, u"ま", u""}, {"K", 45, u"の", u""},
        {"L", 46, u"り", u""}, {";", 47, u"れ", u""}, {":", 48, u"け", u""}, {"]", 51, u"む", u"」"},
        {"Z", 52, u"つ", u"っ"}, {"X", 53, u"さ", u""}, {"C", 54, u"そ", u""}, {"V", 55, u"ひ", u""},
        {"B", 56, u"こ", u""}, {"N", 57, u"み", u""}, {"M", 58, u"も", u""}, {",", 59, u"ね", u"、"},
        {".", 60, u"る", u"。"}, {"/", 61, u"め", u"・"}, {"ro", 97, u"ろ", u""},
    };
    // clang-format on
    int key = 0;
    // The key index is the row's position, counted from 1, so the order of the rows is part of the
    // data: 1 to 13 from the digit 1 to yen, Q is 14, A is 26, Z is 38 and ro is 48. The strokes
    // in the tests below use these numbers.
    for (const Row& row : rows)
        QTest::newRow(row.name) << ++key << row.scanCode << QString::fromUtf16(row.plain)
                                << QString::fromUtf16(row.shifted);
    // Space stands outside that numbering and gives the same wide blank with and without Shift.
    QTest::newRow("space") << JisKeys::kSpaceKey << 65 << u"　"_s << u"　"_s;
}

// Goes both ways: from key code to key to kana, then from the kana back to the stroke.
void tst_KanaMachine::everyKey()
{
    QFETCH(int, key);
    QFETCH(int, scanCode);
    QFETCH(QString, plain);
    QFETCH(QString, shifted);
    QCOMPARE(JisKeys::keyOfScanCode(uint32_t(scanCode)), std::optional<int>(key));
    // A key without a kana in this Shift state comes back as a null QChar, which cannot match a
    // real legend.
    QCOMPARE(JisKeys::kanaOf({key, false}).value_or(QChar()), plain.at(0));
    QCOMPARE(JisKeys::kanaOf({key, true}).value_or(QChar()), shifted.isEmpty() ? QChar() : shifted.at(0));
    // Each legend is typed by its own key (the marks are typed after a kana, not alone).
    if (plain != u"゛"_s && plain != u"゜"_s) {
        const auto strokes = JisKeys::strokesOfKana(plain.at(0));
        QVERIFY(strokes);
        QCOMPARE(strokes->first, (KeyStroke{key, false}));
        // A plain legend takes one stroke; a second is there only for a voicing mark.
        QVERIFY(!strokes->second);
    }
    // Space is left out because its blank is typed in both Shift states, and the way back from the
    // kana gives the unshifted stroke checked above.
    if (!shifted.isEmpty() && key != JisKeys::kSpaceKey)
        QCOMPARE(JisKeys::strokesOfKana(shifted.at(0))->first, (KeyStroke{key, true}));
}

// Both keys type the backslash in most layouts; only their key codes tell ー from ろ.
void tst_KanaMachine::yenAgainstRo()
{
    const int yen = *JisKeys::keyOfScanCode(132);
    const int ro = *JisKeys::keyOfScanCode(97);
    QCOMPARE(yen, JisKeys::kYenKey);
    QCOMPARE(ro, JisKeys::kRoKey);
    KanaMachine machine = machineOf(u"ろー"_s);
    // ろ comes first, so the yen key misses. The ro key then hits, which shows that the miss left
    // the machine at the same place.
    QCOMPARE(machine.press({yen, false}), KeyJudgement::Miss);
    QCOMPARE(machine.press({ro, false}), KeyJudgement::Hit);
    QCOMPARE(machine.press({ro, false}), KeyJudgement::Miss);
    QCOMPARE(machine.press({yen, false}), KeyJudgement::Hit);
    QVERIFY(machine.finished());
    // Key codes that belong to no kana key give an empty result, not a key number.
    QVERIFY(!JisKeys::keyOfScanCode(0));
    QVERIFY(!JisKeys::keyOfScanCode(9)); // Escape
}

// Every hiragana a key or a key and a mark types comes back from its keys' legends; the ones no
// key types have no strokes.
void tst_KanaMachine::strokesOfEveryKana()
{
    int typed = 0;
    for (char16_t kana = u'ぁ'; kana <= u'ゖ'; ++kana) {
        const auto strokes = JisKeys::strokesOfKana(QChar(kana));
        // These five kana are on no key cap, so an empty result is the right answer for them.
        if (QStringView(u"ゎゐゑゕゖ").contains(QChar(kana))) {
            QVERIFY2(!strokes, qPrintable(QString(QChar(kana))));
            continue;
        }
        QVERIFY2(strokes, qPrintable(QString(QChar(kana))));
        ++typed;
        // For が the legends are か and the separate mark ゛, put together as two characters.
        QString legends(*JisKeys::kanaOf(strokes->first));
        if (strokes->second)
            legends += *JisKeys::kanaOf(*strokes->second);
        // Decomposing が gives か and a combining mark, U+3099, which differs from the ゛ on the key.
        // Replacing it, and U+309A for ゜, makes both sides か゛. A kana without a mark is compared
        // as it is.
        QCOMPARE(legends.normalized(QString::NormalizationForm_C),
                 QString(QChar(kana))
                     .normalized(QString::NormalizationForm_D)
                     .replace(QChar(0x3099), u'゛')
                     .replace(QChar(0x309A), u'゜'));
        // Katakana go as their hiragana.
        const auto katakana = JisKeys::strokesOfKana(QChar(char16_t(kana + 0x60)));
        // Katakana stand 0x60 above their hiragana, as カ is to か, so this walks the two blocks
        // side by side.
        QVERIFY(katakana && katakana->first == strokes->first && katakana->second == strokes->second);
    }
    // ぁ to ゖ is U+3041 to U+3096, 86 characters, less the five without a key. The count fails if
    // the loop skips more than those.
    QCOMPARE(typed, 86 - 5);
}

// Strokes are key index and Shift, in the numbering of everyKey_data.
void tst_KanaMachine::judgesByKey_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QList<KeyStroke>>("strokes");

    // か is key 18 and its mark key 24, っ is Shift with 38, こ is 42 and う is 4: five strokes for
    // four kana.
    QTest::newRow("が as two keys") << u"がっこう"_s
                                    << QList<KeyStroke>{
                                           {18, false}, {24, false}, {38, true}, {42, false}, {4, false}};
    QTest::newRow("ぱ and ゔ") << u"ぱゔ"_s
                               << QList<KeyStroke>{{29, false}, {25, false}, {4, false}, {24, false}};
    QTest::newRow("small kana and を")
        << u"きゃをぃ"_s << QList<KeyStroke>{{30, false}, {7, true}, {10, true}, {16, true}};
    QTest::newRow("punctuation") << u"「あ」、。・"_s << QList<KeyStroke>{{25, true}, {3, false}, {37, true},
                                                                          {45, true}, {46, true}, {47, true}};
    QTest::newRow("katakana and ー") << u"コーヒー"_s
                                     << QList<KeyStroke>{{42, false}, {13, false}, {41, false}, {13, false}};
    // Key 12 has no shifted kana in the key table, yet with Shift the machine takes it for either
    // form of the wave dash.
    QTest::newRow("both wave dashes") << u"あ〜～"_s << QList<KeyStroke>{{3, false}, {12, true}, {12, true}};
    // Typed with Shift on purpose, since the blank is accepted in both states.
    QTest::newRow("blank") << u"あ　い"_s
                           << QList<KeyStroke>{{3, false}, {JisKeys::kSpaceKey, true}, {16, false}};
}

// Before each right stroke two wrong ones are tried, and the state is compared to show that a miss
// moves nothing.
void tst_KanaMachine::judgesByKey()
{
    QFETCH(QString, reading);
    QFETCH(QList<KeyStroke>, strokes);
    KanaMachine machine = machineOf(reading);
    int strokeCount = 0;
    // Adds up the strokes of all guide items, so a voiced kana has to bring two of them.
    for (const KanaMachine::GuideItem& item : machine.guide())
        strokeCount += int(item.strokes.size());
    QCOMPARE(strokeCount, int(strokes.size()));
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        QVERIFY(!machine.finished());
        // For the space key the comparison with nextStroke() is skipped: the row presses it with
        // Shift, while the machine may name the other state.
        const KeyStroke stroke = strokes[i];
        if (stroke.key != JisKeys::kSpaceKey)
            QCOMPARE(machine.nextStroke(), std::optional<KeyStroke>(stroke));
        // The same key with the other Shift state, and the key beside it, are misses that
        // change nothing.
        const int done = machine.kanaDone();
        const QString typed = machine.typed();
        if (stroke.key != JisKeys::kSpaceKey)
            QCOMPARE(machine.press({stroke.key, !stroke.shift}), KeyJudgement::Miss);
        // The next key index, with 48 wrapping round to 1. After か of が the right key is 24, so 25
        // is tried: the mark ゜ in place of ゛ has to miss.
        QCOMPARE(machine.press({stroke.key % 48 + 1, stroke.shift}), KeyJudgement::Miss);
        QCOMPARE(machine.kanaDone(), done);
        QCOMPARE(machine.typed(), typed);
        // Two misses have been pressed for most strokes by now, and none of them is counted.
        QCOMPARE(machine.strokesDone(), int(i));
        QCOMPARE(machine.press(stroke), KeyJudgement::Hit);
    }
    QVERIFY(machine.finished());
    // kanaDone() counts characters of the reading, so が adds one although it took two strokes.
    QCOMPARE(machine.kanaDone(), int(reading.size()));
    QCOMPARE(machine.typed(), reading);
    QVERIFY(!machine.nextStroke());
    // A finished machine takes nothing more, not even the stroke it began with.
    QCOMPARE(machine.press(strokes.first()), KeyJudgement::Miss);
}

// The way from a ローマ字 character to the key to show for it, in the same key numbering.
void tst_KanaMachine::romajiKeys_data()
{
    QTest::addColumn<char>("character");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");

    QTest::newRow("a") << 'a' << 26 << false;
    // A capital letter gives the plain key without Shift, so the case of a letter does not matter.
    QTest::newRow("N") << 'N' << 43 << false;
    QTest::newRow("1") << '1' << 1 << false;
    QTest::newRow("-") << '-' << 11 << false;
    QTest::newRow(",") << ',' << 45 << false;
    QTest::newRow(".") << '.' << 46 << false;
    QTest::newRow("[") << '[' << 25 << false;
    QTest::newRow("]") << ']' << 37 << false;
    QTest::newRow("/") << '/' << 47 << false;
    // The marks follow the JIS layout, where the apostrophe is Shift with 7 and the tilde Shift
    // with key 12.
    QTest::newRow("'") << '\'' << 7 << true;
    QTest::newRow("!") << '!' << 1 << true;
    QTest::newRow("?") << '?' << 47 << true;
    QTest::newRow("~") << '~' << 12 << true;
    QTest::newRow("_") << '_' << JisKeys::kRoKey << true;
    QTest::newRow("space") << ' ' << JisKeys::kSpaceKey << false;
}

void tst_KanaMachine::romajiKeys()
{
    QFETCH(char, character);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QCOMPARE(JisKeys::strokeOfCharacter(character), std::optional<KeyStroke>(KeyStroke{key, shift}));
}

void tst_KanaMachine::untypeable()
{
    // One character without a key refuses the reading as a whole, and so does an empty reading. １,
    // ヵ and ！ are refused here although ローマ字 input can type them.
    for (const QString& reading : {u""_s, u"１"_s, u"ヵ"_s, u"ゐ"_s, u"漢"_s, u"a"_s, u"！"_s})
        QVERIFY2(!KanaMachine::build(reading), qPrintable(reading));
    QVERIFY(!JisKeys::strokeOfCharacter('\t'));
}

QTEST_GUILESS_MAIN(tst_KanaMachine)
#include "tst_KanaMachine.moc"
