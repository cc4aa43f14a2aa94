/*
 * Runs Registration::Register against real files, the settings file and the name list kbr.dat,
 * with doubles that record the message boxes and the busy cursor. Each test builds a new Fixture,
 * in some cases with a user who has already practised, makes one call under test and compares the
 * outcome, the boxes, the files and the state in memory. The paths covered are a refused name, a
 * new name, a name already there answered with No or with Yes, and writes that fail. Setup writes
 * the same files that the checks read, so any snapshot has to be taken after the setup and before
 * the call.
 */
#include "users/Registration.h"

#include "support/ServicesFixture.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using TestSupport::cp932;
using TestSupport::readFile;

namespace {

const QString kTitle = QStringLiteral("ユーザー登録");
const QString kAgain =
    QStringLiteral("すでに登録されています。このまま継続すると初期化されますが、よろしいですか？");
// The value a record has right after registration. Tests look for it to tell a seeded or reset
// record from a practised one.
const QString kSeed = QStringLiteral("0,0,0,00/00/00,00:00:00");

struct Fixture : ServicesFixture
{
    Fixture()
    {
        useFolder();
        settings.SeedSettingsFile();
    }
    // Built from DataDir at each call, so it follows the state as it is at that moment.
    QString listPath() const { return state.DataDir + QStringLiteral("kbr.dat"); }
};

// abcd registered, then practised: its totals and one record are no longer the seeded ones.
void registerAndPractise(Fixture& f)
{
    Registration(f.services).Register(QStringLiteral("abcd"));
    // The three values differ from the seeded ones (0, 0 and kSeed), so a test can tell kept
    // records from reset ones by reading them back.
    f.settings.WriteSettings({{QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT"), QStringLiteral("1234")},
                              {QStringLiteral("abcd"), QStringLiteral("TOTAL_USE"), QStringLiteral("10")},
                              {QStringLiteral("SCORE30:abcd"), QStringLiteral("3REC"),
                               QStringLiteral("120,2,118,24/05/17,10:11:12")}});
    // The registration above has left its own notice and cursor calls behind. With both doubles
    // emptied, a later count such as one box or no busy call concerns the call under test alone.
    f.boxes.shown.clear();
    f.busy = FakeBusyCursor{};
    // Register has set CurrentUser to "abcd". Another name is put there so that a test sees
    // whether its own call took the typed name, and the totals in memory are set to agree with
    // those just written.
    f.state.CurrentUser = QStringLiteral("someone");
    f.state.TotalHits = 1234;
    f.state.TotalUses = 10;
}

} // namespace

class tst_Registration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void registersNewName_data();
    void registersNewName();
    void registeringAgainAsksFirst_data();
    void registeringAgainAsksFirst();
    void yesResetsTheUser_data();
    void yesResetsTheUser();
    void failedWritesRegisterNobody_data();
    void failedWritesRegisterNobody();
};

// The rows also fix the order of the checks, because several names break more than one rule and
// only one warning may come.
void tst_Registration::refusedNamesWriteNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    const QString tooShort = QStringLiteral("４文字以上にしてください");
    const QString notStorable = QStringLiteral("名前に使えない文字が含まれています");
    const QString forbidden = QStringLiteral("名前に「]」や制御文字は使えません");
    // An empty name is also shorter than four characters, yet it gets the message of its own.
    QTest::newRow("empty") << QString() << QStringLiteral("入力してください");
    QTest::newRow("three letters") << QStringLiteral("abc") << tooShort;
    QTest::newRow("blanks count as typed") << QStringLiteral("ab ") << tooShort;
    // Length is judged with the blanks counted in, before anything asks whether the name is blank:
    // three blanks are too short, while the four blanks of the next row pass the length check and
    // are then reported as no input.
    QTest::newRow("three blanks are not empty") << QStringLiteral("   ") << tooShort;
    QTest::newRow("four blanks name nobody") << QStringLiteral("    ") << QStringLiteral("入力してください");
    QTest::newRow("a tab among them is a blank too")
        << QStringLiteral(" \t  ") << QStringLiteral("入力してください");
    // Three characters, although code page 932 stores them in six bytes: the limit of four counts
    // characters, not bytes.
    QTest::newRow("full-width counts one each") << QStringLiteral("やまだ") << tooShort;
    // Two code units, one character: still too short rather than refused for its character.
    QTest::newRow("character outside the basic plane counts one")
        << QString::fromUtf8("ab\xF0\x9F\x98\x80") << tooShort;
    // Three letters and one emoji make four characters, so the length check lets the name through
    // and the storage check refuses it. The warning quotes the emoji whole, not one half of its
    // surrogate pair.
    QTest::newRow("emoji cannot be stored") << QString::fromUtf8("abc\xF0\x9F\x98\x80")
                                            << notStorable + QString::fromUtf8("：「\xF0\x9F\x98\x80」");
    QTest::newRow("umlaut cannot be stored")
        << QStringLiteral("Jürgen") << notStorable + QStringLiteral("：「ü」");
    // Being encodable is not enough. The name must also come back from the file as the same
    // characters, or the stored name would no longer equal the typed one.
    QTest::newRow("wave dash would come back as the full-width tilde")
        << QStringLiteral("やまだ〜") << notStorable + QStringLiteral("：「〜」");
    QTest::newRow("yen sign would come back as a backslash")
        << QStringLiteral("abcd¥") << notStorable + QStringLiteral("：「¥」");
    QTest::newRow("bracket would end the section name") << QStringLiteral("ab]cd") << forbidden;
    QTest::newRow("tab") << QStringLiteral("ab\tcd") << forbidden;
    // The list keeps one name per line, so a line end inside a name would turn one user into two
    // entries.
    QTest::newRow("line end") << QStringLiteral("abcd\r\n[x]") << forbidden;
}

void tst_Registration::refusedNamesWriteNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    Fixture f;
    registerAndPractise(f);
    // Taken after registerAndPractise, which writes both files. Comparing whole files as bytes
    // also catches a rewrite that changes nothing but order or line ends.
    const QByteArray settingsBefore = readFile(f.state.SettingsPath);
    const QByteArray listBefore = readFile(f.listPath());

    QCOMPARE(Registration(f.services).Register(typed), RegistrationOutcome::StayOpen);

    QCOMPARE(f.boxes.shown.size(), 1);
    const MessageBoxRequest& box = f.boxes.shown.first();
    QCOMPARE(box.text, warning);
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.icon, BoxIcon::Warning);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QCOMPARE(readFile(f.state.SettingsPath), settingsBefore);
    QCOMPARE(readFile(f.listPath()), listBefore);
    // A refused name does not even become the current user, unlike a name that gets as far as the
    // question in registeringAgainAsksFirst.
    QCOMPARE(f.state.CurrentUser, QStringLiteral("someone"));
    QCOMPARE(f.state.TotalHits, 1234);
    QCOMPARE(f.state.TotalUses, 10);
    // The busy cursor belongs to the writing, which a refused name never reaches.
    QCOMPARE(f.busy.busyCalls, 0);
}

void tst_Registration::registersNewName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<QString>("listed");
    QTest::newRow("four letters") << QStringLiteral("abcd") << QStringLiteral("abcd")
                                  << QStringLiteral("abcd");
    QTest::newRow("full-width name") << QStringLiteral("やまだ花") << QStringLiteral("やまだ花")
                                     << QStringLiteral("やまだ花");
    // Three forms of one name: CurrentUser keeps the blanks as typed, while the list gets the name
    // without them.
    QTest::newRow("trailing blanks are not listed")
        << QStringLiteral("abcd  ") << QStringLiteral("abcd  ") << QStringLiteral("abcd");
    QTest::newRow("leading blank is not listed")
        << QStringLiteral(" abcd") << QStringLiteral(" abcd") << QStringLiteral("abcd");
    // 250 + 5 + 45 = 300 characters, and the first 255 end exactly with "ABCDE". A cut one too
    // early would end in "ABCD" and one too late in "ABCDEy", so either slip shows.
    const QString longName = QString(250, u'x') + QStringLiteral("ABCDE") + QString(45, u'y');
    QTest::newRow("300 characters keep the first 255")
        << longName << longName.left(255) << longName.left(255);
}

void tst_Registration::registersNewName()
{
    QFETCH(QString, typed);
    QFETCH(QString, currentUser);
    QFETCH(QString, listed);
    Fixture f;
    // Totals as an earlier user would leave them. Starting from 77 and 5 makes the zeros checked
    // below the work of this call.
    f.state.TotalHits = 77;
    f.state.TotalUses = 5;
    // Starts as true so that the check below fails if the callback never runs.
    bool busyDuringNotice = true;
    // The cursor is looked at while the notice is up. After Register has returned it would be too
    // late to tell whether the arrow came back before the notice or after it.
    f.boxes.whileOpen = [&](const MessageBoxRequest&) { busyDuringNotice = f.busy.busy; };

    QCOMPARE(Registration(f.services).Register(typed), RegistrationOutcome::Registered);

    QCOMPARE(f.boxes.shown.size(), 1);
    const MessageBoxRequest& box = f.boxes.shown.first();
    QCOMPARE(box.text, QStringLiteral("登録終了しました"));
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.icon, BoxIcon::Information);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QVERIFY2(!busyDuringNotice, "the arrow is back before the notice");
    // One change to busy and one back: the calls are paired, so no busy cursor is left behind.
    QCOMPARE(f.busy.busyCalls, 1);
    QCOMPARE(f.busy.arrowCalls, 1);

    QCOMPARE(f.state.CurrentUser, currentUser);
    QCOMPARE(f.state.TotalHits, 0);
    QCOMPARE(f.state.TotalUses, 0);
    // The whole list is this one line, ended by CR LF, so a call that listed the name twice or
    // kept its outer blanks would fail here.
    QCOMPARE(readFile(f.listPath()), cp932(listed + QStringLiteral("\r\n")));
    QCOMPARE(f.settings.ReadUserNumber(currentUser, QStringLiteral("TOTAL_HIT")), 0);
    QCOMPARE(f.settings.ReadUserNumber(currentUser, QStringLiteral("TOTAL_USE")), 0);
    // Course 9 of TANGO60 is the last record in the seeded order, so finding it suggests that the
    // seeding ran to its end and not just through the totals.
    QCOMPARE(f.settings.ReadSetting(QStringLiteral("TANGO60:") + currentUser, QStringLiteral("9TAN"), {}),
             kSeed);
}

// Each spelling leads to the section of "abcd": section names match without regard to letter case,
// and a trailing blank does not count.
void tst_Registration::registeringAgainAsksFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("same name") << QStringLiteral("abcd");
    QTest::newRow("other letter case") << QStringLiteral("ABCD");
    QTest::newRow("trailing blank") << QStringLiteral("abcd ");
}

// Enter at the question answers No: nothing is written, the dialog stays open.
void tst_Registration::registeringAgainAsksFirst()
{
    QFETCH(QString, typed);
    Fixture f;
    // No answer is queued in the message box double, so the question ends with its default.
    registerAndPractise(f);
    const QByteArray settingsBefore = readFile(f.state.SettingsPath);

    QCOMPARE(Registration(f.services).Register(typed), RegistrationOutcome::StayOpen);

    QCOMPARE(f.boxes.shown.size(), 1);
    const MessageBoxRequest& box = f.boxes.shown.first();
    QCOMPARE(box.text, kAgain);
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.icon, BoxIcon::Question);
    QCOMPARE(box.buttons, BoxButtons::YesNo);
    // Enter presses the default button, so No must be the default: otherwise a stray Enter would
    // wipe the records of a user who exists.
    QCOMPARE(box.defaultAnswer, BoxAnswer::No);
    QCOMPARE(readFile(f.state.SettingsPath), settingsBefore);
    // The list was written by the setup and still holds the name once, in its first spelling, even
    // when "ABCD" was typed.
    QCOMPARE(readFile(f.listPath()), QByteArray("abcd\r\n"));
    // The totals in memory are reset with the registration itself, not with the check that comes
    // before the question.
    QCOMPARE(f.state.TotalHits, 1234);
    QCOMPARE(f.state.TotalUses, 10);
    QCOMPARE(f.busy.busyCalls, 0);
    // The name was taken before the question, as the check needs it.
    QCOMPARE(f.state.CurrentUser, typed);
}

void tst_Registration::yesResetsTheUser_data()
{
    // The same spellings as for the question, so each name that is asked about is also tried with
    // Yes.
    registeringAgainAsksFirst_data();
}

void tst_Registration::yesResetsTheUser()
{
    QFETCH(QString, typed);
    Fixture f;
    registerAndPractise(f);
    // One answer is enough: it goes to the question, and the notice that follows has nothing to
    // decide.
    f.boxes.answers = {BoxAnswer::Yes};

    QCOMPARE(Registration(f.services).Register(typed), RegistrationOutcome::Registered);

    // Order matters here: the question comes first, and the notice comes only once the writing has
    // succeeded.
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(f.boxes.shown.at(0).text, kAgain);
    QCOMPARE(f.boxes.shown.at(1).text, QStringLiteral("登録終了しました"));
    QCOMPARE(f.boxes.shown.at(1).icon, BoxIcon::Information);
    QCOMPARE(f.busy.busyCalls, 1);
    QCOMPARE(f.busy.arrowCalls, 1);
    QCOMPARE(f.state.CurrentUser, typed);
    QCOMPARE(f.state.TotalHits, 0);
    QCOMPARE(f.state.TotalUses, 0);
    // Read under "abcd" whatever was typed, which shows that "ABCD" and "abcd " reset the existing
    // section instead of starting another.
    QCOMPARE(f.settings.ReadUserNumber(QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT")), 0);
    QCOMPARE(f.settings.ReadUserNumber(QStringLiteral("abcd"), QStringLiteral("TOTAL_USE")), 0);
    // The setup had put "120,2,118,24/05/17,10:11:12" here, so finding the seed again shows that
    // the old record was overwritten.
    QCOMPARE(f.settings.ReadSetting(QStringLiteral("SCORE30:abcd"), QStringLiteral("3REC"), {}), kSeed);
    // A name that was registered before is not appended a second time.
    QCOMPARE(readFile(f.listPath()), QByteArray("abcd\r\n"));
}

void tst_Registration::failedWritesRegisterNobody_data()
{
    QTest::addColumn<bool>("registeredBefore");
    // Picks the branch that prepares the obstacle in the test below. A text that matches none of
    // the named branches ends in the last one, the read-only folder, so a new kind needs a branch
    // of its own.
    QTest::addColumn<QString>("failing");
    // What the box names: the file (or folder) and the cause.
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("cause");
    const QString readOnly = QStringLiteral("読み取り専用のファイルです");
    const QString notAFile = QStringLiteral("通常のファイルではありません");
    QTest::newRow("new name, settings file read-only") << false << "settings"
                                                       << "kibarin.ini" << readOnly;
    QTest::newRow("new name, a folder where the list should be") << false << "list"
                                                                 << "kbr.dat" << notAFile;
    QTest::newRow("new name, the list a pipe") << false << "fifo"
                                               << "kbr.dat" << notAFile;
    QTest::newRow("new name, the list read-only") << false << "list read-only"
                                                  << "kbr.dat" << readOnly;
    QTest::newRow("new name, settings file saved as UTF-16") << false << "utf-16"
                                                             << "kibarin.ini" << QStringLiteral("UTF-16");
    // The empty text stands for the folder itself, whose path is not known until the test runs.
    QTest::newRow("new name, data folder read-only") << false << "folder"
                                                     << "" << QStringLiteral("フォルダーに書き込めません");
    QTest::newRow("name registered again, settings file read-only") << true << "settings"
                                                                    << "kibarin.ini" << readOnly;
}

// The user is never told "registered" when nothing was kept, and a name is never left listed
// without its records (a full disk, a read-only file).
void tst_Registration::failedWritesRegisterNobody()
{
    QFETCH(bool, registeredBefore);
    QFETCH(QString, failing);
    QFETCH(QString, named);
    QFETCH(QString, cause);
    Fixture f;
    // The practised user has to be set up before the obstacle, since the setup writes to the same
    // files. Yes is queued because without it the call would stop at the question and never try to
    // write.
    if (registeredBefore) {
        registerAndPractise(f);
        f.boxes.answers = {BoxAnswer::Yes};
    }
    // Set for new names too, so that the last two checks have something to lose in every row.
    f.state.TotalHits = 1234;
    f.state.TotalUses = 10;
    QByteArray utf16;
    const QString list = f.listPath();
    if (failing == QLatin1String("settings")) {
        QVERIFY(QFile::setPermissions(f.state.SettingsPath, QFileDevice::ReadOwner));
    } else if (failing == QLatin1String("list")) {
        QVERIFY(TestSupport::placeOddFile(list, TestSupport::OddFile::Folder));
    } else if (failing == QLatin1String("fifo")) {
        QVERIFY(TestSupport::placeOddFile(list, TestSupport::OddFile::Fifo));
    } else if (failing == QLatin1String("list read-only")) {
        // The list has to be written before its permissions are changed, as the change would also
        // stop this write.
        TestSupport::writeFile(list, "abcd\r\n");
        QVERIFY(QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (failing == QLatin1String("utf-16")) {
        // As an editor saves it "as Unicode": a byte-order mark, then UTF-16LE.
        const QString text = QStringLiteral("[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\n");
        // The size is doubled because size() counts UTF-16 units and each takes two bytes.
        utf16 =
            QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        TestSupport::writeFile(f.state.SettingsPath, utf16);
    } else {
        // Without write permission no file can be created in the folder, but with read and execute
        // the files in it can still be opened, which the snapshots below need.
        QVERIFY(QFile::setPermissions(f.folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray settingsBefore = readFile(f.state.SettingsPath);
    // The list may be missing, a folder or a pipe at this point. The isFile test keeps the
    // snapshot from opening a pipe, where reading could wait for ever.
    const QByteArray listBefore = QFileInfo(list).isFile() ? readFile(list) : QByteArray();

    QCOMPARE(Registration(f.services).Register(QStringLiteral("abcd")), RegistrationOutcome::StayOpen);
    // Write permission is given back before the remaining checks, because a failing check leaves
    // the function at once and the folder's contents could then not be removed.
    QVERIFY(QFile::setPermissions(f.folder(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // The last box, since a name registered before has its question as the first one: two boxes in
    // that row, one in the others.
    const MessageBoxRequest& box = f.boxes.shown.last();
    QVERIFY2(box.text.startsWith(QStringLiteral("登録できませんでした")), qPrintable(box.text));
    const QString where = named.isEmpty() ? QDir::toNativeSeparators(QDir::cleanPath(f.folder())) : named;
    QVERIFY2(box.text.contains(where) && box.text.contains(cause), qPrintable(box.text));
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.icon, BoxIcon::Warning);
    QCOMPARE(f.boxes.shown.size(), registeredBefore ? 2 : 1);
    // The arrow comes back on the failing path as well.
    QCOMPARE(f.busy.arrowCalls, 1);
    // In the rows where the list is the obstacle, the settings file could have been written. Its
    // unchanged bytes show that no records stay behind for a name that could not be listed.
    QCOMPARE(readFile(f.state.SettingsPath), settingsBefore);
    if (QFileInfo(list).isFile())
        QCOMPARE(readFile(list), listBefore);
    // The totals are cleared only for a registration that was kept, so after a failure they are
    // still those of before.
    QCOMPARE(f.state.TotalHits, 1234);
    QCOMPARE(f.state.TotalUses, 10);
}

QTEST_GUILESS_MAIN(tst_Registration)
#include "tst_Registration.moc"
