// The ローマ字 judge: spellings accepted and refused, the guide in both styles, and every way
// its state machine accepts through the shipped lists read back by an independent converter.
#include "japanese/JapaneseList.h"
#include "japanese/RomajiMachine.h"
#include "japanese/RomajiTable.h"

#include "support/CoreSupport.h"

#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a RomajiStyle be held in a test data column.
Q_DECLARE_METATYPE(RomajiStyle)

namespace {

// Takes only small letters, as the typed text is in lower case. y and n count as consonants;
// digits, marks and the null QChar do not.
bool isConsonant(QChar c)
{
    return c >= u'a' && c <= u'z' && !QStringView(u"aiueo").contains(c);
}

// Typed ローマ字 back to kana as an input method reads it: longest match in the table, the
// rules of ん and っ written out on their own. Nothing of the judge's machine is used.
QString decodeRomaji(const QString& typed, bool singleFinalN)
{
    // Built on the first call and then kept, as the walks below decode many spellings. It maps a
    // spelling to its kana, the reverse of the table's own direction.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> spellings;
        for (const RomajiTable::Entry& entry : RomajiTable::entries()) {
            const RomajiTable::Spellings s = RomajiTable::spellingsOf(entry);
            for (int i = 0; i < s.count; ++i)
                spellings.insert(QString::fromLatin1(s.text[i], s.length[i]), entry.kana.toString());
        }
        return spellings;
    }();
    QString kana;
    qsizetype i = 0;
    while (i < typed.size()) {
        const QChar c = typed[i];
        // Null at the end of the text, so the rules below can tell a last letter from one that is
        // followed by another.
        const QChar next = i + 1 < typed.size() ? typed[i + 1] : QChar();
        // っん has a spelling of its own, since a doubled n would be read as ん. All three letters
        // are taken in one step.
        if (typed.mid(i, 3) == u"xxn"_s || typed.mid(i, 3) == u"lln"_s) {
            kana += u"っん"_s;
            i += 3;
        } else if (isConsonant(c) && c != u'n' && next == c) {
            // Only the first letter of the pair is used up; the second still begins the next kana.
            // So katta gives か, っ, た, and kkka gives っ, っ, か. n is kept out of this rule because
            // nn is a way to type ん.
            kana += u'っ';
            ++i;
        } else if (c == u'n' && !next.isNull() && !QStringView(u"aiueony'").contains(next)) {
            // A single n is ん before a consonant, a mark or a digit: in kanji the n is followed by
            // j. Before a vowel, y, another n or an apostrophe it is left to the table, where it
            // may begin な or be nn or n'.
            kana += u'ん';
            ++i;
        } else if (c == u'n' && i + 1 == typed.size() && singleFinalN) {
            // A lone n at the very end is ん only if the option allows it. Otherwise the table has
            // to read it, finds nothing, and the result ends in ?.
            kana += u'ん';
            ++i;
        } else {
            // Four letters are tried first, as xtsu is that long, and then fewer. The longest
            // match has to win, or a spelling that begins with a shorter one would be cut in two.
            qsizetype length = 4;
            while (length > 0 && !(i + length <= typed.size() && table.contains(typed.mid(i, length))))
                --length;
            // Nothing matches here, so the text stops with a ? that makes the comparison with the
            // reading fail and shows how far the decoder came.
            if (length == 0)
                return kana + u'?';
            kana += table.value(typed.mid(i, length));
            i += length;
        }
    }
    return kana;
}

// コ and こ are both typed ko, so the decoder can give back only the form in the table. The reading
// is folded to that form before the two are compared. One character replaces one, so the length
// stays the same.
QString folded(const QString& reading)
{
    QString out = reading;
    for (QChar& c : out)
        c = QChar(RomajiTable::foldKana(c.unicode()));
    return out;
}

// Without options the style and the rule for a final n are the defaults, under which a single n
// does not finish a reading. A reading that cannot be built ends the program, since the QtTest
// checks cannot return a machine.
RomajiMachine machineOf(const QString& reading, RomajiOptions options = {})
{
    auto machine = RomajiMachine::build(reading, options);
    if (!machine)
        qFatal("no machine for %s", qPrintable(reading));
    return *machine;
}

} // namespace

class tst_RomajiMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void finalN();
    void guide_data();
    void guide();
    void guideFollowsTheTypedSpelling();
    void untypeableReadings();
    void shippedListsReadBack();
};

// Each row is one whole spelling: its last key, and no earlier one, has to finish the reading.
void tst_RomajiMachine::accepted_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("typed");

    const auto row = [](const char* name, const QString& reading, const char* typed) {
        QTest::newRow(name) << reading << QString::fromLatin1(typed);
    };
    // The first two n make ん and the third begins に.
    row("こんにちは nn", u"こんにちは"_s, "konnnichiha");
    row("こんにちは n'", u"こんにちは"_s, "kon'nitiha");
    row("こんにちは xn", u"こんにちは"_s, "koxnnichiha");
    row("きんえん n'", u"きんえん"_s, "kin'enn");
    row("きんえん nn", u"きんえん"_s, "kinnexn");
    row("んな nn", u"んな"_s, "nnna");
    row("んな xn", u"んな"_s, "xnna");
    row("んな n'", u"んな"_s, "n'na");
    // っ before な cannot be typed by doubling, since nn would be ん, so it is spelled on its own in
    // this and the next two rows.
    row("っな xtu", u"っな"_s, "xtuna");
    row("っな ltu", u"っな"_s, "ltuna");
    row("っな xtsu", u"っな"_s, "xtsuna");
    row("かった doubled", u"かった"_s, "katta");
    row("かった alone", u"かった"_s, "kaltsuta");
    row("かった ca", u"かった"_s, "catta");
    row("まっちゃ cch", u"まっちゃ"_s, "maccha");
    row("まっちゃ tty", u"まっちゃ"_s, "mattya");
    row("まっちゃ ccy", u"まっちゃ"_s, "maccya");
    // っ by the doubled t, ち as ti and ゃ as lya: a contracted sound may be typed in parts even
    // after a doubled consonant.
    row("まっちゃ split", u"まっちゃ"_s, "mattilya");
    row("まっちゃ alone", u"まっちゃ"_s, "maxtucha");
    row("っち tti", u"いっち"_s, "itti");
    // Doubling adds up: three k are two っ and the start of か.
    row("っっ", u"っっか"_s, "kkka");
    row("っや", u"っや"_s, "yya");
    row("single n before consonant", u"かんじ"_s, "kanji");
    row("single n before っ", u"ほんっか"_s, "honxtuka");
    row("single n before w", u"ぜんいん"_s, "zen'inn");
    // n before t ends the ん, and the two t then give っ and と.
    row("single n before doubled", u"ほんっと"_s, "hontto");
    row("しゃ sha", u"しゃ"_s, "sha");
    row("しゃ sya", u"しゃ"_s, "sya");
    row("しゃ shixya", u"しゃ"_s, "shixya");
    row("しゃ silya", u"しゃ"_s, "silya");
    row("しゃ cixya", u"しゃ"_s, "cixya");
    row("ちゃ cya", u"ちゃ"_s, "cya");
    row("じゃ ja jya zya", u"じゃじゃじゃ"_s, "jajyazya");
    row("alternatives Hepburn", u"しちつふじかくこせ"_s, "shichitsufujikakukose");
    row("alternatives others", u"しちつふじかくこせ"_s, "citituhuzicaqucoce");
    row("small alone", u"ぁゃっゎヵヶ"_s, "xalyaxtulwaxkalke");
    row("ふぁ てぃ でぃ", u"ふぁてぃでぃ"_s, "fathidhi");
    row("ゔ うぃ いぇ", u"ゔうぃうぃいぇ"_s, "vuwiwhiye");
    row("ヴァ va", u"ヴァ"_s, "va");
    row("ヴァ split", u"ヴァ"_s, "vuxa");
    row("katakana", u"コーヒー・ミルク"_s, "ko-hi-/miruku");
    row("punctuation", u"「はい」、。"_s, "[hai],.");
    // Full-width digits and the wide blank are typed with the plain keys.
    row("full-width", u"１２　３"_s, "12 3");
    row("upper case", u"かんじ"_s, "KANJI");
    // A single n ends the ん before any mark or digit, as input methods read it.
    const QString marks = u"、。ー「」・！？～〜１２３４５６７８９０　"_s;
    const char* keys = ",.-[]/!?~~1234567890 ";
    // marks and keys run in parallel, 21 of each, so a mark added to one needs its key at the same
    // place in the other.
    for (qsizetype i = 0; i < marks.size(); ++i) {
        // The index keeps the names apart, as both wave dashes are typed with the same ~.
        const QByteArray name = "single n before " + QByteArray(1, keys[i]) + ' ' + QByteArray::number(i);
        QTest::newRow(name.constData())
            << (u"ほん"_s + marks[i] + u'あ') << (u"hon"_s + QLatin1Char(keys[i]) + u'a');
    }
    row("すみません。", u"すみません。"_s, "sumimasen.");
    row("あおもりけん・あおもりし", u"あおもりけん・あおもりし"_s, "aomoriken/aomorishi");
    row("ふぁふぃふぇふぉ hw", u"ふぁふぃふぇふぉ"_s, "hwahwihwehwo");
    row("くぃくぅくぇくぉ kw", u"くぃくぅくぇくぉ"_s, "kwikwukwekwo");
    row("とぁとぃとぅとぇとぉ tw", u"とぁとぃとぅとぇとぉ"_s, "twatwitwutwetwo");
    row("どぁどぃどぅどぇどぉ dw", u"どぁどぃどぅどぇどぉ"_s, "dwadwidwudwedwo");
    row("ずぁずぃずぅずぇずぉ zw", u"ずぁずぃずぅずぇずぉ"_s, "zwazwizwuzwezwo");
    row("てぃとぅでぃどぅ apostrophe", u"てぃとぅでぃどぅ"_s, "t'it'ud'id'u");
    row("っん xxn", u"あっん"_s, "axxn");
    row("っん lln", u"あっん"_s, "alln");
    row("wave dash 〜", u"あ〜"_s, "a~");
    row("wave dash ～", u"あ～"_s, "a~");
    // Kept though the two input methods tried do not compose them: another common one does.
    row("yi fw qw qy", u"いふぁくぁくぃ"_s, "yifwaqwaqyi");
}

// Beyond the last key, this checks the state of a finished machine.
void tst_RomajiMachine::accepted()
{
    QFETCH(QString, reading);
    QFETCH(QString, typed);
    RomajiMachine machine = machineOf(reading);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Asked before each key, so a spelling that is accepted but would end too early fails
        // here.
        QVERIFY2(!machine.finished(), qPrintable(u"finished before key %1"_s.arg(i)));
        QVERIFY2(machine.press(char(typed[i].unicode())) == KeyJudgement::Hit,
                 qPrintable(u"key %1 of %2 refused"_s.arg(i).arg(typed)));
    }
    QVERIFY(machine.finished());
    // KANJI is kept as kanji: the machine stores the keys in lower case.
    QCOMPARE(machine.typed(), typed.toLower());
    // With nothing left to suggest, the guide is just what was typed, even where it differs from
    // the style's own spelling.
    QCOMPARE(machine.guide(), typed.toLower());
    // Counts characters of the reading, so しゃ is 2 although sha types it as one sound.
    QCOMPARE(machine.kanaDone(), int(reading.size()));
    // A zero character means that no key is left.
    QCOMPARE(machine.nextKey(), '\0');
}

// The keys in typed are all accepted; the key after them must not be.
void tst_RomajiMachine::refused_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<char>("refused");

    const auto row = [](const char* name, const QString& reading, const char* typed, char refused) {
        QTest::newRow(name) << reading << QString::fromLatin1(typed) << refused;
    };
    // A single n followed by i would be read as に, with the ん lost, so this ん needs nn, n' or xn.
    row("こんにちは: single n before な行", u"こんにちは"_s, "kon", 'i');
    // Here nn has already ended the ん, and に still needs an n of its own.
    row("こんにちは: nn then i", u"こんにちは"_s, "konn", 'i');
    row("こんにちは: は is not wa", u"こんにちは"_s, "konnnichi", 'w');
    row("きんえん: single n before a vowel", u"きんえん"_s, "kin", 'e');
    row("きんよう: single n before y", u"きんよう"_s, "kin", 'y');
    row("んな: n then a", u"んな"_s, "n", 'a');
    row("んな: nn then a", u"んな"_s, "nn", 'a');
    row("っな: no doubled n", u"っな"_s, "", 'n');
    row("っあ: no doubled vowel", u"かっあ"_s, "ka", 'a');
    // nn would be ん alone, so a doubled n cannot stand for っん.
    row("っん: no doubled consonant before ん", u"っん"_s, "", 'n');
    row("っん: only xxn and lln double", u"っんか"_s, "x", 'k');
    row("single n then a vowel stays な", u"ほんあ"_s, "hon", 'a');
    // kata would be かた: after one t the machine waits for a second t, not for the vowel.
    row("かった: one t is た", u"かった"_s, "kat", 'a');
    row("まっちゃ: no tch", u"まっちゃ"_s, "mat", 'c');
    // A c after ma can only be the first of a doubled c, as mach would leave out the っ.
    row("まっちゃ: one c", u"まっちゃ"_s, "mac", 'h');
    // At the end of a reading no consonant follows that could be doubled, so っ has to be typed on
    // its own.
    row("final っ: nothing to double", u"あっ"_s, "a", 't');
    row("しゃ: s then a", u"しゃ"_s, "s", 'a');
    row("ヴァ: not b", u"ヴァ"_s, "", 'b');
    row("」 is not [", u"「」"_s, "[", '[');
    row("。 is not ,", u"。"_s, "", ',');
    row("blank", u"あ"_s, "", ' ');
}

// A miss must leave no trace: what the machine shows before the refused key is compared with what
// it shows after.
void tst_RomajiMachine::refused()
{
    QFETCH(QString, reading);
    QFETCH(QString, typed);
    QFETCH(char, refused);
    RomajiMachine machine = machineOf(reading);
    for (const QChar key : typed)
        QCOMPARE(machine.press(char(key.unicode())), KeyJudgement::Hit);
    const QString guide = machine.guide();
    const char next = machine.nextKey();
    const int done = machine.kanaDone();
    QCOMPARE(machine.press(refused), KeyJudgement::Miss);
    // The list of accepted keys has to agree with what press() does, since the random walks below
    // choose from it.
    QVERIFY(!machine.acceptedKeys().contains(refused));
    QCOMPARE(machine.typed(), typed);
    QCOMPARE(machine.guide(), guide);
    QCOMPARE(machine.nextKey(), next);
    QCOMPARE(machine.kanaDone(), done);
    QVERIFY(!machine.finished());
}

// ほん with both settings of the final n. With it a lone n finishes the reading; without it the
// guide asks for a second one.
void tst_RomajiMachine::finalN()
{
    for (const bool single : {false, true}) {
        RomajiMachine machine = machineOf(u"ほん"_s, {RomajiStyle::Hepburn, single});
        QCOMPARE(machine.guide(), single ? u"hon"_s : u"honn"_s);
        for (const char key : {'h', 'o', 'n'})
            QCOMPARE(machine.press(key), KeyJudgement::Hit);
        QCOMPARE(machine.finished(), single);
        // When finished, the next key is zero although a further n would still be taken: it is
        // allowed, not asked for.
        QCOMPARE(machine.nextKey(), single ? '\0' : 'n');
        // Finished or not, the ん may still be ended as nn or n'.
        QCOMPARE(machine.acceptedKeys(), QByteArray("'n"));
        if (single) {
            // Tried on a copy, which carries the typed state with it. The extra n is a hit, and
            // after it no key is accepted.
            RomajiMachine doubled = machine;
            QCOMPARE(doubled.press('n'), KeyJudgement::Hit);
            QVERIFY(doubled.finished());
            QVERIFY(doubled.acceptedKeys().isEmpty());
        }
        if (!single) {
            // ほ is done, but the ん is still open after one n and does not count yet.
            QCOMPARE(machine.kanaDone(), 1);
            QCOMPARE(machine.guide(), u"honn"_s);
            QCOMPARE(machine.press('n'), KeyJudgement::Hit);
            QVERIFY(machine.finished());
        }
    }
    // xn and n' end a ん whatever the option says.
    RomajiMachine machine = machineOf(u"ほん"_s);
    for (const char key : {'h', 'o', 'n', '\''})
        QCOMPARE(machine.press(key), KeyJudgement::Hit);
    QVERIFY(machine.finished());
}

// The expected guide begins with the keys already typed and goes on in the chosen style. kanaDone
// is the count after those keys.
void tst_RomajiMachine::guide_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<RomajiStyle>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("guide");
    QTest::addColumn<int>("kanaDone");

    const auto row = [](const char* name, const QString& reading, RomajiStyle style, const char* typed,
                        const char* guide, int done) {
        QTest::newRow(name) << reading << style << QString::fromLatin1(typed) << QString::fromLatin1(guide)
                            << done;
    };
    const RomajiStyle h = RomajiStyle::Hepburn;
    const RomajiStyle k = RomajiStyle::Kunrei;
    row("しゃしん Hepburn", u"しゃしん"_s, h, "", "shashinn", 0);
    row("しゃしん Kunrei", u"しゃしん"_s, k, "", "syasinn", 0);
    // si followed by xya: after i the reading can only go on in parts, so ゃ gets its own spelling
    // and し counts as done. The later し goes back to the style's shi.
    row("しゃしん split", u"しゃしん"_s, h, "si", "sixyashinn", 1);
    // The typed sha stays although the style is Kunrei, and only the rest follows that style, with
    // sinn.
    row("しゃしん other way", u"しゃしん"_s, k, "sha", "shasinn", 2);
    row("かんじ Hepburn", u"かんじ"_s, h, "", "kanji", 0);
    row("かんじ Kunrei", u"かんじ"_s, k, "", "kanzi", 0);
    // After the second n the ん is closed and counts, giving 2. In the next row one n leaves it
    // open, giving 1, though j could follow.
    row("かんじ after nn", u"かんじ"_s, h, "kann", "kannji", 2);
    row("かんじ after n", u"かんじ"_s, h, "kan", "kanji", 1);
    // う begins with a vowel, so a single n cannot end the ん and the guide asks for a second.
    row("いちばんうえ after n: nn goes on", u"いちばんうえ"_s, h, "ichiban", "ichibannue", 3);
    // w is taken as the start of wu for う. As a consonant it also ends the ん, so four kana are
    // done where the row above had three.
    row("いちばんうえ after nw", u"いちばんうえ"_s, h, "ichibanw", "ichibanwue", 4);
    row("こんにちは", u"こんにちは"_s, h, "", "konnnichiha", 0);
    row("こんにちは Kunrei", u"こんにちは"_s, k, "", "konnnitiha", 0);
    row("こんにちは after kon", u"こんにちは"_s, h, "kon", "konnnichiha", 1);
    row("こんにちは after kon'", u"こんにちは"_s, h, "kon'", "kon'nichiha", 2);
    row("まっちゃ Hepburn", u"まっちゃ"_s, h, "", "maccha", 0);
    row("まっちゃ Kunrei", u"まっちゃ"_s, k, "", "mattya", 0);
    row("まっちゃ after x", u"まっちゃ"_s, h, "max", "maxtucha", 1);
    row("ふじさん Kunrei", u"ふじさん"_s, k, "", "huzisann", 0);
    // f fits only fu, so the guide changes that kana and keeps zi for the next one.
    row("ふじさん after f", u"ふじさん"_s, k, "f", "fuzisann", 0);
    row("つ after ts", u"つくえ"_s, k, "ts", "tsukue", 0);
    row("ヴァイオリン", u"ヴァイオリン"_s, h, "", "vaiorinn", 0);
    row("「」、。", u"「あ」、。"_s, h, "", "[a],.", 0);
}

void tst_RomajiMachine::guide()
{
    QFETCH(QString, reading);
    QFETCH(RomajiStyle, style);
    QFETCH(QString, typed);
    QFETCH(QString, guide);
    QFETCH(int, kanaDone);
    RomajiMachine machine = machineOf(reading, {style, false});
    for (const QChar key : typed)
        QCOMPARE(machine.press(char(key.unicode())), KeyJudgement::Hit);
    QCOMPARE(machine.guide(), guide);
    // Reads the guide just after the typed part, so each row has to leave at least one key to
    // type.
    QCOMPARE(machine.nextKey(), char(guide.at(typed.size()).unicode()));
    QCOMPARE(machine.kanaDone(), kanaDone);
}

// Typing the guide's next key again and again finishes the reading with the guide it showed
// first, in both styles, for a sentence with every rule in it.
void tst_RomajiMachine::guideFollowsTheTypedSpelling()
{
    // Hiragana and marks only, so the decoded text can be compared without folding it.
    const QString reading = u"きょうは、ぎゅうにゅうとしゃしんとまっちゃのけんきゅうをしっかりした。"_s;
    for (const RomajiStyle style : {RomajiStyle::Hepburn, RomajiStyle::Kunrei}) {
        RomajiMachine machine = machineOf(reading, {style, false});
        const QString first = machine.guide();
        int keys = 0;
        while (!machine.finished()) {
            // Following the guide must not change it: each key typed is the one it showed from the
            // start.
            QCOMPARE(machine.guide(), first);
            QVERIFY(machine.press(machine.nextKey()) == KeyJudgement::Hit);
            // Ends the loop with a failure if the machine takes more keys than the guide has,
            // instead of running on without end.
            QVERIFY(++keys <= first.size());
        }
        QCOMPARE(machine.typed(), first);
        QCOMPARE(decodeRomaji(first, false), reading);
    }
}

void tst_RomajiMachine::untypeableReadings()
{
    // The last reading begins with a good kana, but one character outside the table refuses all of
    // it.
    for (const QString& reading : {u""_s, u"漢字"_s, u"abc"_s, u"あ😀"_s})
        QVERIFY2(!RomajiMachine::build(reading), qPrintable(reading));
}

// Random walks through each item's machine: every key of a walk is one the machine accepts,
// and the finished spelling, read back by the independent converter, is the reading.
void tst_RomajiMachine::shippedListsReadBack()
{
    // A fixed seed gives the same walks on each run, so a failure can be repeated.
    QRandomGenerator random(20261221);
    int items = 0;
    for (int list = 0; list < int(JapaneseList::Table.size()); ++list) {
        if (list == JapaneseList::kRegisteredList)
            continue;
        const QString path =
            TestSupport::builtAppDir() + u'/' + JapaneseList::Table[size_t(list)].fileName.toString();
        const JapaneseList::Load load = JapaneseList::load(path);
        QVERIFY2(load.status == JapaneseList::Status::Loaded, qPrintable(path));
        for (const JapaneseList::Item& item : load.items) {
            ++items;
            for (const bool single : {false, true}) {
                // Built once for each option and copied for each walk, so all 40 walks start from
                // the same untouched state.
                const RomajiMachine start = machineOf(item.reading, {RomajiStyle::Hepburn, single});
                for (int walk = 0; walk < 40; ++walk) {
                    RomajiMachine machine = start;
                    // A walk stops at the first key that finishes the reading. With single set, a
                    // final ん may therefore end on one n.
                    while (!machine.finished()) {
                        const QByteArray keys = machine.acceptedKeys();
                        // An unfinished machine that accepts no key is a dead end: some accepted
                        // key led to where the reading cannot be completed.
                        QVERIFY2(!keys.isEmpty(), qPrintable(item.reading + u' ' + machine.typed()));
                        QCOMPARE(machine.press(keys.at(random.bounded(int(keys.size())))), KeyJudgement::Hit);
                    }
                    // The decoder gets the same setting for the final n, or a walk that ends on a
                    // lone n would come back with a ?.
                    QCOMPARE(decodeRomaji(machine.typed(), single), folded(item.reading));
                }
            }
            // The guide of each style, followed key by key, stays as it was and reads back too.
            for (const RomajiStyle style : {RomajiStyle::Hepburn, RomajiStyle::Kunrei}) {
                RomajiMachine machine = machineOf(item.reading, {style, false});
                const QString guide = machine.guide();
                while (!machine.finished()) {
                    QCOMPARE(machine.guide(), guide);
                    QCOMPARE(machine.press(machine.nextKey()), KeyJudgement::Hit);
                }
                QCOMPARE(machine.typed(), guide);
                QCOMPARE(decodeRomaji(guide, false), folded(item.reading));
            }
        }
    }
    // Keeps the test from passing with no item looked at, as empty lists would run through the
    // loops without a check.
    QVERIFY(items > 0);
}

QTEST_GUILESS_MAIN(tst_RomajiMachine)
#include "tst_RomajiMachine.moc"
