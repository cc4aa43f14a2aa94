/*
 * Calls SignIn::SignInAs with a real settings file and checks the outcome, the message box and the
 * fields CurrentUser, TotalHits and TotalUses. AfterSignIn, set in the state before the call,
 * decides the path: with 1 the user goes on to practice and the totals are loaded, with 2 to the
 * score views and they are left alone. The Fixture starts with a known user and known totals, so a
 * refusal that touched the fields it should leave would show.
 */
#include "users/SignIn.h"

#include "support/ServicesFixture.h"
#include "support/CoreSupport.h"
#include "users/UserRegistry.h"

#include <QFile>
#include <QTest>

namespace {

struct Fixture : ServicesFixture
{
    Fixture()
    {
        useFolder();
        settings.SeedSettingsFile();
        state.CurrentUser = QStringLiteral("before");
        // No user added below has these totals, so 7 and 8 after a call mean that it did not load
        // any.
        state.TotalHits = 7;
        state.TotalUses = 8;
    }
    // A user as the settings file holds one after some practice; the list file is not needed
    // for signing in.
    void addUser(const QString& name, const QString& totalHit, const QString& totalUse)
    {
        settings.WriteSettings(
            {{name, QStringLiteral("TOTAL_HIT"), totalHit}, {name, QStringLiteral("TOTAL_USE"), totalUse}});
    }
};

} // namespace

class tst_SignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingSelectedWarns_data();
    void nothingSelectedWarns();
    void unregisteredNameIsRefused_data();
    void unregisteredNameIsRefused();
    void signsIn_data();
    void signsIn();
};

// A missing entry and an empty one must end the same way. Only the wording of the warning depends
// on where the user was heading.
void tst_SignIn::nothingSelectedWarns_data()
{
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<QString>("warning");
    QTest::newRow("practice, nothing selected") << 1 << false << QStringLiteral("選んでください");
    QTest::newRow("practice, entry of an empty line") << 1 << true << QStringLiteral("選んでください");
    QTest::newRow("score views, nothing selected") << 2 << false << QStringLiteral("選択してください");
    QTest::newRow("score views, entry of an empty line") << 2 << true << QStringLiteral("選択してください");
}

void tst_SignIn::nothingSelectedWarns()
{
    QFETCH(int, afterSignIn);
    QFETCH(bool, hasEntry);
    QFETCH(QString, warning);
    Fixture f;
    // The file even holds an empty section name, so a lookup of the empty entry would find it.
    f.addUser(QString(), QStringLiteral("1"), QStringLiteral("1"));
    // Makes sure the trap is set: the empty section can be found and reads 1. The refusal below
    // therefore comes from the entry being empty, not from a lookup that failed.
    QCOMPARE(f.settings.ReadUserNumber(QString(), QStringLiteral("TOTAL_HIT")), 1);
    // The data column is an int and the field has 16 bits, hence the cast; the values are 1 and 2.
    f.state.AfterSignIn = static_cast<int16_t>(afterSignIn);

    // No entry at all and an entry holding an empty string are different values of the optional,
    // and the call has to refuse both.
    const std::optional<QString> entry = hasEntry ? std::optional<QString>(QString()) : std::nullopt;
    QCOMPARE(SignIn(f.services).SignInAs(entry), SignInOutcome::NothingSelected);

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, warning);
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("ユーザー"));
    QCOMPARE(f.boxes.shown.first().icon, BoxIcon::Warning);
    QCOMPARE(f.boxes.shown.first().buttons, BoxButtons::Ok);
    // Nothing selected means that the user signed in before stays signed in, totals included.
    QCOMPARE(f.state.CurrentUser, QStringLiteral("before"));
    QCOMPARE(f.state.TotalHits, 7);
    QCOMPARE(f.state.TotalUses, 8);
}

void tst_SignIn::unregisteredNameIsRefused_data()
{
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<QString>("settingsFile"); // "kept", "removed" or "too large"
    QTest::addColumn<QString>("told");         // what the box begins with
    const QString notRegistered = QStringLiteral("登録されていません");
    QTest::newRow("practice, section removed") << 1 << "kept" << notRegistered;
    QTest::newRow("score views, section removed") << 2 << "kept" << notRegistered;
    QTest::newRow("practice, settings file removed") << 1 << "removed" << notRegistered;
    // Nobody is "not registered" in a file that cannot be read: the file and the cause are named.
    QTest::newRow("practice, settings file too large")
        << 1 << "too large" << QStringLiteral("設定ファイルを読めないため、サインインできません。");
}

// The name is listed, but its user section is gone (or only its record sections are left).
void tst_SignIn::unregisteredNameIsRefused()
{
    QFETCH(int, afterSignIn);
    QFETCH(QString, settingsFile);
    QFETCH(QString, told);
    Fixture f;
    f.state.AfterSignIn = static_cast<int16_t>(afterSignIn);
    // Gives "ghost" a record section but no section of its own, so a check that took any section
    // with that name in it for a registration would let it in.
    f.settings.WriteSetting(QStringLiteral("SCORE30:ghost"), QStringLiteral("1REC"),
                            QStringLiteral("0,0,0,00/00/00,00:00:00"));
    f.addUser(QStringLiteral("abcd"), QStringLiteral("5"), QStringLiteral("6"));
    if (settingsFile == QLatin1String("removed"))
        QVERIFY(QFile::remove(f.state.SettingsPath));
    // A small limit stands in for the real one, whose files a test cannot afford.
    if (settingsFile == QLatin1String("too large"))
        f.settings.setSizeLimit(64);
    // In the row of the large file the user does exist, so the refusal can only come from the file
    // not being read. The seeded file is already 61 bytes long, and the sections added above take
    // it past the limit of 64. The limit is set after those writes so that it cannot get in their
    // way.
    const QString name =
        settingsFile == QLatin1String("too large") ? QStringLiteral("abcd") : QStringLiteral("ghost");

    // One outcome covers both a missing section and a file that cannot be read. What tells them
    // apart is the text of the box.
    QCOMPARE(SignIn(f.services).SignInAs(name), SignInOutcome::NotRegistered);

    QCOMPARE(f.boxes.shown.size(), 1);
    const QString& text = f.boxes.shown.first().text;
    // Only the beginning is compared, as the message about an unreadable file goes on with the
    // file's name and the cause. The branches below check that rest, or that there is none.
    QVERIFY2(text.startsWith(told), qPrintable(text));
    if (settingsFile == QLatin1String("too large"))
        QVERIFY2(text.contains(QStringLiteral("kibarin.ini")) &&
                     text.contains(QStringLiteral("大きすぎます")),
                 qPrintable(text));
    else
        QCOMPARE(text, told);
    // Another title than the "ユーザー" of the warning for an empty selection.
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("ユーザー入力"));
    QCOMPARE(f.boxes.shown.first().icon, BoxIcon::Warning);
    QCOMPARE(f.state.TotalHits, 7);
    QCOMPARE(f.state.TotalUses, 8);
}

// The two users have different totals, 1234 and 10 against 3 and 1, so loading those of the wrong
// one would show.
void tst_SignIn::signsIn_data()
{
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<SignInOutcome>("outcome");
    QTest::addColumn<int>("totalHits");
    QTest::addColumn<int>("totalUses");
    QTest::newRow("practice loads the totals")
        << 1 << QStringLiteral("abcd") << SignInOutcome::ToPracticeMenu << 1234 << 10;
    // The section "abcd" is found for "ABCD", with the same totals as in the row above.
    QTest::newRow("practice, other letter case")
        << 1 << QStringLiteral("ABCD") << SignInOutcome::ToPracticeMenu << 1234 << 10;
    QTest::newRow("practice, full-width name")
        << 1 << QStringLiteral("やまだ花子") << SignInOutcome::ToPracticeMenu << 3 << 1;
    // The score table reads the totals from the file itself.
    QTest::newRow("score views leave the totals")
        << 2 << QStringLiteral("abcd") << SignInOutcome::ToScoreSelection << 7 << 8;
}

void tst_SignIn::signsIn()
{
    QFETCH(int, afterSignIn);
    QFETCH(QString, entry);
    QFETCH(SignInOutcome, outcome);
    QFETCH(int, totalHits);
    QFETCH(int, totalUses);
    Fixture f;
    f.addUser(QStringLiteral("abcd"), QStringLiteral("1234"), QStringLiteral("10"));
    f.addUser(QStringLiteral("やまだ花子"), QStringLiteral("3"), QStringLiteral("1"));
    f.state.AfterSignIn = static_cast<int16_t>(afterSignIn);

    QCOMPARE(SignIn(f.services).SignInAs(entry), outcome);

    QVERIFY(f.boxes.shown.isEmpty());
    // The entry is kept as it was chosen: after "ABCD" the current user is "ABCD", although the
    // section in the file is spelled "abcd".
    QCOMPARE(f.state.CurrentUser, entry);
    QCOMPARE(f.state.TotalHits, totalHits);
    QCOMPARE(f.state.TotalUses, totalUses);
    // The choice of destination outlives the sign-in; the call reads it and does not clear it.
    QCOMPARE(f.state.AfterSignIn, afterSignIn);
}

QTEST_GUILESS_MAIN(tst_SignIn)
#include "tst_SignIn.moc"
