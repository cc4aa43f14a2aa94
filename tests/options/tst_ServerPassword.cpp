// The server's password: asked for only when the server wants one or refused it, and kept in
// memory; a backend then connects with it.
#include "options/ServerPassword.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"
#include "history/PostgresRunBackend.h"
#include "options/PasswordAsker.h"
#include "support/PostgresServer.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// An answer without a value plays a cancelled box, which is different from an empty password typed
// and confirmed.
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
    void aRefusedPasswordIsTypedAgain();
};

// "asks" and "given" are separate columns because a box can appear and still yield no password:
// after a cancel, and after an empty answer.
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
    // One flag allows one box: even a refused password is not asked for again while the caller's
    // flag is set.
    QTest::newRow("asked once already")
        << int(PostgresFailure::PasswordWrong) << true << QVariant(u"pw"_qs) << false << false;
    QTest::newRow("box cancelled") << int(PostgresFailure::PasswordNeeded) << false << QVariant() << true
                                   << false;
    QTest::newRow("empty answer") << int(PostgresFailure::PasswordNeeded) << false << QVariant(u""_qs) << true
                                  << false;
    // No password would help here, so the user must not be bothered with a box, although the asker
    // could answer.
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
    // An invalid QVariant leaves the answer without a value, for the cancelled box. The row with
    // the empty answer holds a valid QVariant and gets past this test, so the two cases stay
    // distinct.
    if (answer.isValid())
        asker.answer = answer.toString();
    bool asked = askedBefore;
    QCOMPARE(ServerPassword::askIfNeeded(check, state, asker, asked), given);
    QCOMPARE(asker.prompts.size(), asks ? 1 : 0);
    // There is a prompt to look at only when the box was shown. Only its beginning is fixed here,
    // since more may follow the message of the check.
    if (asks)
        QVERIFY(asker.prompts[0].startsWith(check.message));
    // A password that was not given must leave the state as it was, which is empty in this test.
    QCOMPARE(state.HistoryServerPassword, given ? answer.toString() : QString());
    // The flag is set by showing the box, not by getting a password: for "box cancelled" it goes
    // from false to true, while "server away" leaves it false.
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
    // The backend is made while the password in the state is still empty. For record() to succeed
    // later, it must take up the password that askIfNeeded() puts there in between.
    history.useBackend(std::make_unique<PostgresRunBackend>(state, address));
    // A connection of its own, opened just to get the check that askIfNeeded() needs, and gone at
    // the end of the statement.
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
    // Written, not Pending: the run reached the server, so the password given a moment ago was
    // used.
    QCOMPARE(history.record(run), HistoryStatus::Written);
    QCOMPARE(history.runCount(QStringLiteral("Mori")), 1);
}

// A wrong password typed at the start: the runs wait on the PC; asked once more (as the report or
// the class view opens, each with its own `asked`), the box names the role, and with the right
// password the program's own backend, on its worker thread, hands the waiting runs over at once.
void tst_ServerPassword::aRefusedPasswordIsTypedAgain()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    // A database of its own, because the test before stores a run of the same user in the database
    // postgres, and the count of 1 at the end would no longer hold.
    const QString database = server.createDatabase(u"again"_qs);
    QTemporaryDir folder;
    AppState state;
    // The run waits in this folder while the server refuses it. path() has no slash at its end,
    // and DataDir needs one.
    state.DataDir = folder.path() + u'/';
    state.HistoryServer = server.uri(database);
    state.HistoryServerPassword = u"not-the-password"_qs;
    HistoryStore history(state);
    history.useBackend(
        PostgresRunBackend::offThread(state, PostgresAddresses::parse(state.HistoryServer).address));
    RunRecord run;
    run.user = QStringLiteral("Mori");
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    run.seconds = 30;
    // A refused password must not lose the run: it is kept as waiting, and problem() tells why.
    QCOMPARE(history.record(run), HistoryStatus::Pending);
    QVERIFY2(history.problem().contains(u"パスワードを受け付けられませんでした"_qs),
             qUtf8Printable(history.problem()));

    const PostgresCheck refused =
        PostgresConnection(PostgresAddresses::parse(state.HistoryServer).address, state.HistoryServerPassword)
            .open();
    QCOMPARE(refused.failure, PostgresFailure::PasswordWrong);
    FakeAsker asker;
    asker.answer = server.password();
    bool asked = false;
    QVERIFY(ServerPassword::askIfNeeded(refused, state, asker, asked));
    QVERIFY2(asker.prompts.value(0).contains(u"データベースのユーザー: "_qs + server.superuser()),
             qUtf8Printable(asker.prompts.value(0)));
    // Right after the refusal, within the backend's quiet time: the new password is tried at once.
    QVERIFY(history.deliverPending());
    // Exactly one: the waiting run was handed over, and not twice.
    QCOMPARE(history.runCount(QStringLiteral("Mori")), 1);
}

// No windows are made here, as the asker is a fake, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(tst_ServerPassword)
#include "tst_ServerPassword.moc"
