// The server's password: asked for once a program run, only when the server wants one, and kept in
// memory; a backend then connects with it.
#include "options/ServerPassword.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"
#include "history/PostgresRunBackend.h"
#include "options/PasswordAsker.h"
#include "support/PostgresServer.h"

#include <QTest>

namespace {

class FakeAsker final : public PasswordAsker
{
public:
    std::optional<QString> askPassword(const QString& prompt) override
    {
        prompts.append(prompt);
        return answer;
    }
    std::optional<QString> answer;
    QStringList prompts;
};

} // namespace

class tst_ServerPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksOnlyWhenWanted_data();
    void asksOnlyWhenWanted();
    void givenPasswordIsUsedAndNeverWritten();
};

void tst_ServerPassword::asksOnlyWhenWanted_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("askedBefore");
    QTest::addColumn<QVariant>("answer"); // a QString, or nothing for a cancelled box
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("given");
    QTest::newRow("password needed") << int(PostgresFailure::PasswordNeeded) << false << QVariant(u"pw"_qs)
                                     << true << true;
    QTest::newRow("password refused")
        << int(PostgresFailure::PasswordWrong) << false << QVariant(u"pw"_qs) << true << true;
    QTest::newRow("asked once already")
        << int(PostgresFailure::PasswordWrong) << true << QVariant(u"pw"_qs) << false << false;
    QTest::newRow("box cancelled") << int(PostgresFailure::PasswordNeeded) << false << QVariant() << true
                                   << false;
    QTest::newRow("empty answer") << int(PostgresFailure::PasswordNeeded) << false << QVariant(u""_qs) << true
                                  << false;
    QTest::newRow("server away: no box")
        << int(PostgresFailure::Unreachable) << false << QVariant(u"pw"_qs) << false << false;
    QTest::newRow("reached: no box") << int(PostgresFailure::None) << false << QVariant(u"pw"_qs) << false
                                     << false;
}

void tst_ServerPassword::asksOnlyWhenWanted()
{
    QFETCH(int, failure);
    QFETCH(bool, askedBefore);
    QFETCH(QVariant, answer);
    QFETCH(bool, asks);
    QFETCH(bool, given);
    PostgresCheck check;
    check.failure = static_cast<PostgresFailure>(failure);
    check.message = QStringLiteral("履歴のサーバー db にはパスワードが必要です");
    AppState state;
    FakeAsker asker;
    if (answer.isValid())
        asker.answer = answer.toString();
    bool asked = askedBefore;
    QCOMPARE(ServerPassword::askIfNeeded(check, state, asker, asked), given);
    QCOMPARE(asker.prompts.size(), asks ? 1 : 0);
    if (asks)
        QVERIFY(asker.prompts[0].startsWith(check.message));
    QCOMPARE(state.HistoryServerPassword, given ? answer.toString() : QString());
    QCOMPARE(asked, askedBefore || asks);
}

void tst_ServerPassword::givenPasswordIsUsedAndNeverWritten()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // libpq finds no password anywhere.
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    const PostgresAddress address = PostgresAddresses::parse(server.uri(u"postgres"_qs)).address;
    AppState state;
    HistoryStore history(state);
    history.useBackend(std::make_unique<PostgresRunBackend>(state, address));
    const PostgresCheck first = PostgresConnection(address, state.HistoryServerPassword).open();
    QCOMPARE(first.failure, PostgresFailure::PasswordNeeded);
    FakeAsker asker;
    asker.answer = server.password();
    bool asked = false;
    QVERIFY(ServerPassword::askIfNeeded(first, state, asker, asked));
    RunRecord run;
    run.user = QStringLiteral("Mori");
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    run.seconds = 30;
    QCOMPARE(history.record(run), HistoryStatus::Written);
    QCOMPARE(history.runCount(QStringLiteral("Mori")), 1);
}

QTEST_GUILESS_MAIN(tst_ServerPassword)
#include "tst_ServerPassword.moc"
