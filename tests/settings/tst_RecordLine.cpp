/*
 * Checks how a record is packed into one line of five comma-separated fields, how it is taken
 * apart again, and how the keys and sections that hold it are named. split() and join() are tested
 * as a pair, so that a stored line survives reading and writing unchanged. recordNumber() then
 * covers turning the text of a field into a 16-bit number, whatever that text holds.
 */
#include "settings/RecordLine.h"

#include <QTest>

using RecordLine::Fields;

class tst_RecordLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void joinBuildsTheLine();
    void keysAndSections();
    void recordNumber_data();
    void recordNumber();
};

void tst_RecordLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("splits");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("seeded line") << QString(RecordLine::kSeedRecordLine) << true
                                 << Fields{u"0"_qs, u"0"_qs, u"0"_qs, u"00/00/00"_qs, u"00:00:00"_qs};
    QTest::newRow("a result") << u"123,4,119,24/05/17,9:05:03"_qs << true
                              << Fields{u"123"_qs, u"4"_qs, u"119"_qs, u"24/05/17"_qs, u"9:05:03"_qs};
    // The line is cut at the first four commas and the rest is the last field, so 12:34,56 stays
    // in one piece.
    QTest::newRow("time text keeps further commas")
        << u"1,2,3,d,12:34,56"_qs << true << Fields{u"1"_qs, u"2"_qs, u"3"_qs, u"d"_qs, u"12:34,56"_qs};
    // Four commas are enough for a valid line, even with nothing between them.
    QTest::newRow("empty fields") << u",,,,"_qs << true << Fields{};
    QTest::newRow("fields kept unchanged")
        << u" 1 ,x,,午後,"_qs << true << Fields{u" 1 "_qs, u"x"_qs, QString(), u"午後"_qs, QString()};
    // With fewer than four commas there is no record. This lets the default text of a missing key
    // be told from a stored line.
    QTest::newRow("default for a missing key") << u"no"_qs << false << Fields{};
    QTest::newRow("three commas") << u"1,2,3,00/00/00"_qs << false << Fields{};
    QTest::newRow("empty line") << QString() << false << Fields{};
}

void tst_RecordLine::split()
{
    QFETCH(QString, line);
    QFETCH(bool, splits);
    QFETCH(Fields, fields);
    const std::optional<Fields> result = RecordLine::split(line);
    QCOMPARE(result.has_value(), splits);
    if (splits) {
        QCOMPARE(*result, fields);
        // Joining the fields again must give back the very same line, blanks and odd text
        // included.
        QCOMPARE(RecordLine::join(*result), line);
    }
}

void tst_RecordLine::joinBuildsTheLine()
{
    QCOMPARE(RecordLine::join(0, 0, 0, u"00/00/00"_qs, u"00:00:00"_qs), QString(RecordLine::kSeedRecordLine));
    QCOMPARE(RecordLine::join(150, 3, 147, u"24/01/09"_qs, u"13:07:45"_qs),
             u"150,3,147,24/01/09,13:07:45"_qs);
    // The ends of the 16-bit range are written out in full, with the sign.
    QCOMPARE(RecordLine::join(-1, 32767, -32768, u"d"_qs, u"t"_qs), u"-1,32767,-32768,d,t"_qs);
}

void tst_RecordLine::keysAndSections()
{
    // Indexes count from 0 but the keys from 1, so index 7 becomes 8REC.
    QCOMPARE(RecordLine::positionRecordKey(0), u"1REC"_qs);
    QCOMPARE(RecordLine::positionRecordKey(7), u"8REC"_qs);
    QCOMPARE(RecordLine::wordRecordKey(0), u"1TAN"_qs);
    QCOMPARE(RecordLine::wordRecordKey(8), u"9TAN"_qs);
    QCOMPARE(RecordLine::score30Section(u"abcd"_qs), u"SCORE30:abcd"_qs);
    QCOMPARE(RecordLine::score60Section(u"abcd"_qs), u"SCORE60:abcd"_qs);
    QCOMPARE(RecordLine::tango30Section(u"abcd"_qs), u"TANGO30:abcd"_qs);
    // The name is appended as given; a leading blank is part of the section name.
    QCOMPARE(RecordLine::tango60Section(u" abcd"_qs), u"TANGO60: abcd"_qs);
}

void tst_RecordLine::recordNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << u"147"_qs << 147;
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("negative") << u"-12"_qs << -12;
    // Blanks are skipped between digits as well, so this reads as 123 and not as 1.
    QTest::newRow("blanks before and inside") << u"  1 2\t3"_qs << 123;
    QTest::newRow("blank after the sign") << u"- 5"_qs << -5;
    QTest::newRow("leading number of a longer text") << u"42abc"_qs << 42;
    QTest::newRow("no number") << u"abc"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("default of a missing key") << u"no"_qs << 0;
    QTest::newRow("fraction rounds down") << u"2.4"_qs << 2;
    QTest::newRow("fraction rounds up") << u"2.6"_qs << 3;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Anything beyond the
    // half, as in 2.500001, rounds up, so later digits count too.
    QTest::newRow("half goes to even, down") << u"2.5"_qs << 2;
    QTest::newRow("half goes to even, up") << u"3.5"_qs << 4;
    QTest::newRow("just above a half") << u"2.500001"_qs << 3;
    QTest::newRow("negative half to even") << u"-2.5"_qs << -2;
    QTest::newRow("negative rounds away") << u"-3.5"_qs << -4;
    QTest::newRow("fraction alone") << u".7"_qs << 1;
    QTest::newRow("largest") << u"32767"_qs << 32767;
    QTest::newRow("smallest") << u"-32768"_qs << -32768;
    // Values outside -32768 to 32767 stop at the nearer end instead of wrapping. The limit applies
    // after rounding: 32767.5 would round to 32768 and is held at 32767.
    QTest::newRow("past 16 bits saturates") << u"32768"_qs << 32767;
    QTest::newRow("rounding past 16 bits saturates") << u"32767.5"_qs << 32767;
    QTest::newRow("far past 16 bits saturates") << u"99999999999999999999"_qs << 32767;
    QTest::newRow("far below saturates") << u"-4000000000"_qs << -32768;
    // The letter e ends the number like any other letter, leaving 1 rather than 1000.
    QTest::newRow("no exponent") << u"1e3"_qs << 1;
}

void tst_RecordLine::recordNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(RecordLine::recordNumber(text)), expected);
}

QTEST_GUILESS_MAIN(tst_RecordLine)
#include "tst_RecordLine.moc"
