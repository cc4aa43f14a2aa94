/*
 * Checks that connection addresses written as text turn into the right fields, and that unusable
 * ones are refused with a telling message. Two data-driven pairs carry most of it: the slot ending
 * in _data fills a table, and Qt Test calls its partner once per row. Accepted rows are also
 * turned back into a URI and parsed again, so that a stored address keeps its meaning. Refused
 * rows are judged by a fragment of the message. A last test pins how the driver's option string is
 * quoted. No server is contacted.
 */
#include "history/PostgresAddress.h"

#include <QTest>

class tst_PostgresAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void refuses_data();
    void refuses();
    void connectOptionsQuoteValues();
};

// Each row gives the text, the six fields expected from it and the canonical URI that toUri() must
// build. Port 0 and empty strings mean that the text left that part out, so the first row expects
// port 0 and not 5432.
void tst_PostgresAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("uri");

    QTest::newRow("host and database") << "postgresql://school.example/typing"
                                       << "school.example" << 0 << "typing"
                                       << ""
                                       << ""
                                       << ""
                                       << "postgresql://school.example/typing";
    QTest::newRow("user at host with port") << "postgresql://pupil@10.0.0.5:5433/typing"
                                            << "10.0.0.5" << 5433 << "typing"
                                            << "pupil"
                                            << ""
                                            << ""
                                            << "postgresql://pupil@10.0.0.5:5433/typing";
    QTest::newRow("user, sslmode and service in the query")
        << "postgresql://db.example/typing?user=room1&sslmode=require&service=kibarin"
        << "db.example" << 0 << "typing"
        << "room1"
        << "require"
        << "kibarin"
        << "postgresql://room1@db.example/typing?sslmode=require&service=kibarin";
    // An empty host is accepted here and in the next row, so code that reads an address must not
    // take a host for granted.
    QTest::newRow("service alone, no host") << "postgresql://?service=kibarin"
                                            << "" << 0 << ""
                                            << ""
                                            << ""
                                            << "kibarin"
                                            << "postgresql://?service=kibarin";
    QTest::newRow("local socket, database only") << "postgresql:///typing"
                                                 << "" << 0 << "typing"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "postgresql:///typing";
    // Surrounding blanks are dropped and the short scheme is accepted, but the URI is written with
    // the long one. The returned text can therefore differ from what was typed.
    QTest::newRow("short scheme, blanks around") << "  postgres://h/d  "
                                                 << "h" << 0 << "d"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "postgresql://h/d";
    // The field holds the decoded name and the URI the encoded one. Decoding or encoding twice
    // would break this row.
    QTest::newRow("percent-encoded Japanese user") << "postgresql://%E5%85%88%E7%94%9F@h/d"
                                                   << "h" << 0 << "d"
                                                   << "先生"
                                                   << ""
                                                   << ""
                                                   << "postgresql://%E5%85%88%E7%94%9F@h/d";
    // The brackets belong to the URI and not to the host: they are gone from the field and must
    // come back in toUri(), or the colons of ::1 would run into the port.
    QTest::newRow("IPv6 host") << "postgresql://[::1]:5432/d"
                               << "::1" << 5432 << "d"
                               << ""
                               << ""
                               << ""
                               << "postgresql://[::1]:5432/d";
}

void tst_PostgresAddress::parse()
{
    QFETCH(QString, text);
    const PostgresAddressParse parsed = PostgresAddresses::parse(text);
    // An empty problem means success. It is checked first, so that a refused row reports its
    // reason and not a wrong field.
    QVERIFY2(parsed.problem.isEmpty(), qUtf8Printable(parsed.problem));
    QTEST(parsed.address.host, "host");
    QTEST(parsed.address.port, "port");
    QTEST(parsed.address.database, "database");
    QTEST(parsed.address.user, "user");
    QTEST(parsed.address.sslMode, "sslMode");
    QTEST(parsed.address.service, "service");
    QTEST(parsed.address.toUri(), "uri");
    // What the options keep reads back to the same address.
    QCOMPARE(PostgresAddresses::parse(parsed.address.toUri()).address, parsed.address);
}

// The second column is a fragment that the message must contain, so the rest of the wording can
// change without touching this table.
void tst_PostgresAddress::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("not an address") << "school.example/typing"
                                    << "postgresql://";
    QTest::newRow("password in the authority") << "postgresql://pupil:secret@h/d"
                                               << "パスワード";
    QTest::newRow("password in the query") << "postgresql://h/d?password=secret"
                                           << "パスワード";
    QTest::newRow("unknown sslmode") << "postgresql://h/d?sslmode=maybe"
                                     << "sslmode";
    QTest::newRow("unknown parameter") << "postgresql://h/d?colour=red"
                                       << "colour";
    // Ports have 16 bits, so 99999 is above the largest possible one, 65535.
    QTest::newRow("port out of range") << "postgresql://h:99999/d"
                                       << "読めません";
    QTest::newRow("slash in the database") << "postgresql://h/a/b"
                                           << "/";
}

void tst_PostgresAddress::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    const PostgresAddressParse parsed = PostgresAddresses::parse(text);
    QVERIFY2(parsed.problem.contains(says), qUtf8Printable(parsed.problem));
    // A message may be shown or logged, so it must not repeat a password that was typed into the
    // address. Only the two password rows carry the word; for the others this check holds by
    // itself.
    QVERIFY(!parsed.problem.contains(QLatin1String("secret")));
}

void tst_PostgresAddress::connectOptionsQuoteValues()
{
    PostgresAddress address;
    address.service = QStringLiteral("room 1's");
    address.sslMode = QStringLiteral("require");
    // The argument becomes connect_timeout, here 2. Values stand in single quotes, and a quote
    // inside one gets a backslash, so room 1's becomes 'room 1\'s'. Without that the value would
    // end early and the rest would be read as further options.
    QCOMPARE(address.connectOptions(2),
             QStringLiteral("connect_timeout=2;sslmode='require';service='room 1\\'s';"
                            "application_name='kibarin'"));
}

QTEST_GUILESS_MAIN(tst_PostgresAddress)
#include "tst_PostgresAddress.moc"
