/*
 * Feeds StoredTime::parse texts and compares each result with a QDateTime built from the same date
 * and time in local time. One table mixes well-formed texts with near misses that must come back
 * invalid; a second test walks across a summer time change. The expected values depend on the
 * process's time zone, so TZ has to be set before the first one is built.
 */
#include "history/StoredTime.h"

#include <QTest>

class tst_StoredTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In a zone with summer time, where a day can have two offsets; the zone is looked up once.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    void readsTheKeptFormOnly_data();
    void readsTheKeptFormOnly();
    void eachSideOfASummerTimeChangeKeepsItsOffset();
};

void tst_StoredTime::readsTheKeptFormOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("a run's start") << QStringLiteral("2024-04-01T16:05:09")
                                   << QDateTime(QDate(2024, 4, 1), QTime(16, 5, 9));
    QTest::newRow("the last second of a leap day")
        << QStringLiteral("2024-02-29T23:59:59") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    // A default-built QDateTime is invalid, which is how a row says that its text must be refused.
    QTest::newRow("empty, as a run without a date is kept") << QString() << QDateTime();
    QTest::newRow("no such day") << QStringLiteral("2023-02-29T10:00:00") << QDateTime();
    // ISO 8601 knows 24:00:00 as the end of a day, so a general ISO reader may accept it.
    QTest::newRow("no such hour") << QStringLiteral("2024-04-01T24:00:00") << QDateTime();
    QTest::newRow("a space for the T") << QStringLiteral("2024-04-01 16:05:09") << QDateTime();
    QTest::newRow("a letter among the digits") << QStringLiteral("2024-0a-01T16:05:09") << QDateTime();
    // QChar::isDigit() is true for these too, and the length is still 19.
    QTest::newRow("full-width digits") << QStringLiteral("２０２４-04-01T16:05:09") << QDateTime();
    QTest::newRow("one character short") << QStringLiteral("2024-04-01T16:05:9") << QDateTime();
}

void tst_StoredTime::readsTheKeptFormOnly()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime read = StoredTime::parse(text);
    QCOMPARE(read.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    QCOMPARE(read, expected);
    // Equality of QDateTime compares instants only, so wall time and offset are checked
    // separately.
    QCOMPARE(read.date(), expected.date());
    QCOMPARE(read.time(), expected.time());
    QCOMPARE(read.offsetFromUtc(), expected.offsetFromUtc());
}

void tst_StoredTime::eachSideOfASummerTimeChangeKeepsItsOffset()
{
    // The runs on either side of the change keep their wall time and their own offset.
    for (const auto& [text, day, time] :
         {std::tuple{"2024-03-30T12:00:00", QDate(2024, 3, 30), QTime(12, 0)},
          std::tuple{"2024-03-31T01:30:00", QDate(2024, 3, 31), QTime(1, 30)},
          std::tuple{"2024-03-31T03:30:00", QDate(2024, 3, 31), QTime(3, 30)},
          std::tuple{"2024-04-01T12:00:00", QDate(2024, 4, 1), QTime(12, 0)}}) {
        const QDateTime read = StoredTime::parse(QString::fromLatin1(text));
        const QDateTime expected(day, time);
        QCOMPARE(read, expected);
        QCOMPARE(read.time(), time);
        // The offset is 3600 s for the first two rows and 7200 s from 03:30 on.
        QCOMPARE(read.offsetFromUtc(), expected.offsetFromUtc());
    }
}

QTEST_GUILESS_MAIN(tst_StoredTime)
#include "tst_StoredTime.moc"
