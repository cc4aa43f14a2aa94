/*
 * Drives the options dialog through its widgets and checks where a change shows up: in the
 * AppState in use, in the options file read back from disk, in the message boxes the fixture
 * collects and in the fakes handed to the dialog. Each test builds its own Fixture, sets state,
 * files and fakes first and calls open() after that, because the dialog receives the services in
 * its constructor. Widgets are found by object name, so renaming one breaks its test. The server
 * tests use a shared PostgresServer and steer libpq through PGPASSFILE, a setting of the whole
 * process that carries over from test to test.
 */
#include "options/OptionsDialog.h"

#include "look/JapaneseFont.h"
#include "options/FolderOpener.h"
#include "options/HistoryEraser.h"
#include "options/OptionsStore.h"
#include "options/PasswordAsker.h"
#include "options/ServerOptions.h"
#include "support/PostgresServer.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/SpeechOutput.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps each user name it was asked to erase and answers with a result picked by the test. An
// empty list therefore means the dialog never got as far as the eraser, which differs from an
// erase that was tried and failed.
class FakeEraser final : public HistoryEraser
{
public:
    EraseResult eraseUser(const QString& userName) override
    {
        erased.append(userName);
        return result;
    }
    EraseResult result = EraseResult::Erased;
    QStringList erased;
};

// Takes the place of the desktop's file manager: the path is noted and nothing opens. Success is
// the preset answer, so only a test of the failure has to change it.
class FakeOpener final : public FolderOpener
{
public:
    bool openFolder(const QString& path) override
    {
        opened.append(path);
        return result;
    }
    bool result = true;
    QStringList opened;
};

// Speech without sound. What check() returns steers the dialog: an empty problem lets it speak,
// any other text is expected in the note and in a box instead.
class FakeSpeech final : public SpeechOutput
{
public:
    void say(const QString& text) override { said.append(text); }
    QString check() override { return problem; }
    QString problem;
    QStringList said;
};

// The shared services plus the two fakes that the dialog's constructor takes beside them.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        // Both folders are the same one, so listing folder() shows whatever lands in either. The
        // path ends with a slash: tests append a file name to it directly.
        state.AppDir = folder();
        state.DataDir = folder();
    }

    // A null eraser is allowed and stands for a program without history to erase. The returned
    // QPointer does not own the dialog; it turns null when the dialog is deleted, and cleanup()
    // removes what is left.
    QPointer<OptionsDialog> open(HistoryEraser* withEraser)
    {
        return TestSupport::openShown(new OptionsDialog(services, withEraser, &opener));
    }

    // A button's Alt letter clicks it a moment later.
    static void alt(QWidget* dialog, Qt::Key letter)
    {
        // Goes to the widget that has the focus, as a real key press would, and to the dialog
        // itself when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, letter,
                        Qt::AltModifier);
        // Qt holds a button down for a moment after its access key and emits the click on release.
        // Waiting until no push button is down means that the click has been handled when alt()
        // returns. Check boxes are not in this list, so a caller that toggles one by its letter
        // must wait for the result itself.
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDown(); }));
    }

    FakeEraser eraser;
    FakeOpener opener;
};

} // namespace

// QtTest runs the private slots in order, and a slot with a _data partner once for each of its
// rows.
class tst_OptionsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void showsTheOptionsInUse_data();
    void showsTheOptionsInUse();
    void optionChangesApplyAndAreKeptAtOnce();
    void japaneseOptionsApplyAndAreKept();
    void speechOptionIsTriedWhenTurnedOn_data();
    void speechOptionIsTriedWhenTurnedOn();
    void failedKeepSaysSoAndStillApplies();
    void eraseAsksForTheSignedInUser_data();
    void eraseAsksForTheSignedInUser();
    void eraseNeedsAnEraserAndAUser_data();
    void eraseNeedsAnEraserAndAUser();
    void dataFolderOpensInTheFileManager_data();
    void dataFolderOpensInTheFileManager();
    void fontCheckTellsWhatDrawsTheText();
    void closeLeadsBackToTheTitle();
    void serverFieldsShowAndKeepTheOptions();
    void serverInUseIsCheckedWithoutWaiting_data();
    void serverInUseIsCheckedWithoutWaiting();
    void passwordIsAskedForOnRequest();
};

void tst_OptionsDialog::initTestCase()
{
    JapaneseFont::install();
    // No system-wide options of this machine reach the tests.
    qputenv("XDG_CONFIG_DIRS", "/nonexistent");
}

// Runs after each test and each data row, also when a failed check left the test early. A dialog
// left open could keep the focus, and several tests send their keys to whatever widget has it.
void tst_OptionsDialog::cleanup()
{
    TestSupport::deleteAllWindows();
}

void tst_OptionsDialog::showsTheOptionsInUse_data()
{
    QTest::addColumn<bool>("missSound");
    QTest::addColumn<bool>("keepHistory");
    QTest::addColumn<QString>("chosen");
    // An empty folder means that none was chosen, and then the label about it must be missing
    // altogether.
    QTest::newRow("defaults") << true << true << QString();
    QTest::newRow("both off, folder chosen") << false << false << u"/srv/class/"_s;
}

void tst_OptionsDialog::showsTheOptionsInUse()
{
    QFETCH(bool, missSound);
    QFETCH(bool, keepHistory);
    QFETCH(QString, chosen);
    Fixture f;
    f.state.MissSound = missSound;
    f.state.KeepHistory = keepHistory;
    f.state.DataDirChosen = chosen;
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);

    QCOMPARE(dialog->findChild<QCheckBox*>(u"MissSound"_s)->isChecked(), missSound);
    QCOMPARE(dialog->findChild<QCheckBox*>(u"KeepHistory"_s)->isChecked(), keepHistory);
    QCOMPARE(TestSupport::labelText(dialog, "DataDir"), f.folder());
    auto* chosenLabel = dialog->findChild<QLabel*>(u"DataDirChosen"_s);
    // Compares presence with presence: in the row "defaults" the lookup gives null and both sides
    // are false. The text can be compared only in the other row, hence the test of the pointer
    // after it.
    QCOMPARE(chosenLabel != nullptr, !chosen.isEmpty());
    if (chosenLabel)
        QCOMPARE(chosenLabel->text(), u"--data-dir または KIBARIN_DATA_DIR で指定: /srv/class/"_s);
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QCheckBox*>(u"MissSound"_s));
    // Opening writes nothing.
    QVERIFY(!QFile::exists(OptionsStore::path(f.state.DataDir)));
}

// After each key press the file is loaded into a second AppState while the dialog stays open. That
// shows the change was written at once and not on closing.
void tst_OptionsDialog::optionChangesApplyAndAreKeptAtOnce()
{
    Fixture f;
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    auto* missSound = dialog->findChild<QCheckBox*>(u"MissSound"_s);
    auto* keepHistory = dialog->findChild<QCheckBox*>(u"KeepHistory"_s);

    QTest::keyClick(missSound, Qt::Key_Space);
    QVERIFY(!f.state.MissSound);
    // Shares nothing with the dialog but the folder, so what it holds after load() came from the
    // file or from the defaults of AppState.
    AppState kept;
    kept.DataDir = f.state.DataDir;
    OptionsStore::load(kept);
    QVERIFY(!kept.MissSound);
    // The option that was not touched must not change when the other one is written.
    QVERIFY(kept.KeepHistory);

    keepHistory->setFocus();
    QTest::keyClick(keepHistory, Qt::Key_Space);
    QVERIFY(!f.state.KeepHistory);
    OptionsStore::load(kept);
    QVERIFY(!kept.KeepHistory);

    // Back to on: kept still holds false from the loads before, so it can turn true here only if
    // load() sets it anew.
    QTest::keyClick(missSound, Qt::Key_Space);
    QVERIFY(f.state.MissSound);
    OptionsStore::load(kept);
    QVERIFY(kept.MissSound);
    QVERIFY(f.boxes.shown.isEmpty());
    // Only the options file: the settings file is not the options' place.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files), QStringList{u"options.ini"_s});
}

void tst_OptionsDialog::speechOptionIsTriedWhenTurnedOn_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("speaks") << QString();
    QTest::newRow("no Japanese voice") << u"speech-dispatcher に日本語の声がありません。"_s;
}

// An option that cannot work yet still stays on and is saved. Only the reaction differs: the
// spoken sentence when speech works, or the problem in the note and in one box when it does not.
void tst_OptionsDialog::speechOptionIsTriedWhenTurnedOn()
{
    QFETCH(QString, problem);
    Fixture f;
    FakeSpeech speech;
    speech.problem = problem;
    // Must be in place before open(), which passes the services on to the dialog.
    f.services.speech = &speech;
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    auto* speak = dialog->findChild<QCheckBox*>(u"SpeakGuide"_s);
    QVERIFY(speak && !speak->isChecked());
    // By its access key, as a learner who cannot see the window turns it on.
    f.alt(dialog, Qt::Key_V);
    // alt() waits for push buttons only, so the delayed click of this check box needs a wait of
    // its own.
    QTRY_VERIFY(speak->isChecked());
    QVERIFY(f.state.SpeakGuide);
    AppState kept;
    kept.DataDir = f.state.DataDir;
    OptionsStore::load(kept);
    QVERIFY(kept.SpeakGuide);
    auto* note = dialog->findChild<QLabel*>(u"SpeechNote"_s);
    QCOMPARE(note->isVisible(), !problem.isEmpty());
    if (problem.isEmpty()) {
        QVERIFY(f.boxes.shown.isEmpty());
        QCOMPARE(speech.said, QStringList{u"音声で案内します"_s});
    } else {
        QCOMPARE(note->text(), problem);
        QCOMPARE(f.boxes.shown.size(), 1);
        QCOMPARE(f.boxes.shown.first().text, problem);
        QVERIFY(speech.said.isEmpty());
    }
    // The same letter turns the option off again. The note has to go too, although the problem
    // itself is still there.
    f.alt(dialog, Qt::Key_V);
    QTRY_VERIFY(!f.state.SpeakGuide);
    QVERIFY(!note->isVisible());
}

void tst_OptionsDialog::japaneseOptionsApplyAndAreKept()
{
    Fixture f;
    // Starts from the second choice, so that the click on the first one below is a real change.
    f.state.KunreiGuide = true;
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    auto* hepburn = dialog->findChild<QRadioButton*>(u"HepburnGuide"_s);
    auto* kunrei = dialog->findChild<QRadioButton*>(u"KunreiGuide"_s);
    auto* singleN = dialog->findChild<QCheckBox*>(u"SingleFinalN"_s);
    QVERIFY(hepburn && kunrei && singleN);
    QVERIFY(kunrei->isChecked() && !hepburn->isChecked());
    QVERIFY(!singleN->isChecked());

    QTest::mouseClick(hepburn, Qt::LeftButton);
    QVERIFY(!f.state.KunreiGuide);
    singleN->setFocus();
    QTest::keyClick(singleN, Qt::Key_Space);
    QVERIFY(f.state.SingleFinalN);
    AppState kept;
    kept.DataDir = f.state.DataDir;
    // Preset to the opposite of what the file should say: if load() left the value alone, the
    // check after it would fail.
    kept.KunreiGuide = true;
    OptionsStore::load(kept);
    QVERIFY(!kept.KunreiGuide);
    QVERIFY(kept.SingleFinalN);

    QTest::mouseClick(kunrei, Qt::LeftButton);
    OptionsStore::load(kept);
    QVERIFY(kept.KunreiGuide);
    QVERIFY(f.boxes.shown.isEmpty());
}

// A folder named like the file makes the write fail whoever runs the tests, while read-only
// permissions would not stop the superuser. The option must change all the same, and the single
// warning names the full path and says how long the change lasts.
void tst_OptionsDialog::failedKeepSaysSoAndStillApplies()
{
    Fixture f;
    QVERIFY(QDir(f.folder()).mkdir(u"options.ini"_s)); // a folder where the file should be
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);

    QTest::keyClick(dialog->findChild<QCheckBox*>(u"MissSound"_s), Qt::Key_Space);

    QVERIFY(!f.state.MissSound);
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].text, u"環境設定を保存できませんでした\r\n"_s + f.folder() +
                                        u"options.ini\r\nこの設定は、プログラムを終了するまで使われます"_s);
    QCOMPARE(f.boxes.shown[0].icon, BoxIcon::Warning);
}

void tst_OptionsDialog::eraseAsksForTheSignedInUser_data()
{
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("erased");
    QTest::addColumn<QString>("told");
    // The eraser's result does not matter in this row, as it is never called. An empty "told"
    // means that no box follows the question.
    QTest::newRow("No erases nothing")
        << BoxAnswer::No << int(EraseResult::Erased) << QStringList() << QString();
    QTest::newRow("Yes erases") << BoxAnswer::Yes << int(EraseResult::Erased) << QStringList{u"山田太郎"_s}
                                << u"履歴を消去しました"_s;
    QTest::newRow("a failure is told") << BoxAnswer::Yes << int(EraseResult::Failed)
                                       << QStringList{u"山田太郎"_s} << u"履歴を消去できませんでした"_s;
}

void tst_OptionsDialog::eraseAsksForTheSignedInUser()
{
    QFETCH(BoxAnswer, answer);
    QFETCH(int, result);
    QFETCH(QStringList, erased);
    QFETCH(QString, told);
    Fixture f;
    f.state.CurrentUser = u"山田太郎"_s;
    // The table carries the result as an int, so it is turned back into the enum here.
    f.eraser.result = EraseResult(result);
    // Has to be set before the click, because the question opens and is answered while the click
    // is handled.
    f.boxes.answers = {answer};
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    QCOMPARE(TestSupport::labelText(dialog, "HistoryUser"), u"ユーザー: 山田太郎"_s);

    Fixture::alt(dialog, Qt::Key_D);

    QCOMPARE(f.eraser.erased, erased);
    // The question is always the first box, and the outcome a second one. "No" therefore gives 1,
    // and "Yes" gives 2 whether the erasing worked or failed.
    QCOMPARE(f.boxes.shown.size(), told.isEmpty() ? 1 : 2);
    QCOMPARE(f.boxes.shown[0].text,
             u"山田太郎 さんの履歴をすべて消去しますか？\r\n消去した履歴は元に戻せません"_s);
    // With No as the default, pressing Enter without reading erases nothing.
    QCOMPARE(f.boxes.shown[0].defaultAnswer, BoxAnswer::No);
    if (!told.isEmpty())
        QCOMPARE(f.boxes.shown[1].text, told);
}

// Each row without one of the two needs has the button disabled; only both together enable it.
void tst_OptionsDialog::eraseNeedsAnEraserAndAUser_data()
{
    QTest::addColumn<bool>("withEraser");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no eraser") << false << u"山田太郎"_s << false;
    QTest::newRow("nobody signed in") << true << QString() << false;
    QTest::newRow("both") << true << u"山田太郎"_s << true;
}

void tst_OptionsDialog::eraseNeedsAnEraserAndAUser()
{
    QFETCH(bool, withEraser);
    QFETCH(QString, user);
    QFETCH(bool, enabled);
    Fixture f;
    f.state.CurrentUser = user;
    QPointer<OptionsDialog> dialog = f.open(withEraser ? &f.eraser : nullptr);
    QCOMPARE(dialog->findChild<QPushButton*>(u"EraseHistory"_s)->isEnabled(), enabled);
    // Called directly, past the button: eraseHistory() must itself refuse when the eraser or the
    // user is missing, without showing a box. With both present the one box is the question, and
    // no outcome follows, as no answer was set up.
    dialog->eraseHistory();
    QCOMPARE(f.boxes.shown.size(), enabled ? 1 : 0);
}

void tst_OptionsDialog::dataFolderOpensInTheFileManager_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("opened") << true;
    QTest::newRow("the desktop cannot") << false;
}

void tst_OptionsDialog::dataFolderOpensInTheFileManager()
{
    QFETCH(bool, opens);
    Fixture f;
    f.opener.result = opens;
    QPointer<OptionsDialog> dialog = f.open(nullptr);

    Fixture::alt(dialog, Qt::Key_O);

    // The request goes out once, with the data folder, in both rows. Only a refusal by the opener
    // leads to a box, which then names the folder so that the user can look for it.
    QCOMPARE(f.opener.opened, QStringList{f.folder()});
    QCOMPARE(f.boxes.shown.size(), opens ? 0 : 1);
    if (!opens)
        QCOMPARE(f.boxes.shown[0].text, u"フォルダーを開けませんでした\r\n"_s + f.folder());
}

void tst_OptionsDialog::fontCheckTellsWhatDrawsTheText()
{
    // The IPA fonts are installed with the program's packages; a family nobody has is not found.
    const JapaneseFont::FontCheck gothic = JapaneseFont::check(JapaneseFont::kGothic);
    QVERIFY2(gothic.found, qPrintable(gothic.shownWith));
    // What draws the text must be one of the substitutes registered for the family. Letter case is
    // ignored, since only the name matters.
    QVERIFY(QFont::substitutes(JapaneseFont::kGothic).contains(gothic.shownWith, Qt::CaseInsensitive));
    const JapaneseFont::FontCheck missing = JapaneseFont::check(u"Kibarin No Such Gothic"_s);
    // A family that is not found still reports what is drawn in its place, so the dialog has a
    // name to show either way.
    QVERIFY(!missing.found);
    QVERIFY(!missing.shownWith.isEmpty());

    Fixture f;
    QPointer<OptionsDialog> dialog = f.open(nullptr);
    QCOMPARE(TestSupport::labelText(dialog, "Font0"),
             u"ＭＳ ゴシック: %1 で表示しています"_s.arg(gothic.shownWith));
    const JapaneseFont::FontCheck proportional = JapaneseFont::check(JapaneseFont::kProportionalGothic);
    QCOMPARE(TestSupport::labelText(dialog, "Font1"),
             u"ＭＳ Ｐゴシック: %1 で表示しています"_s.arg(proportional.shownWith));
    // The hint belongs to the dialog when at least one of the two fonts is missing. As
    // gothic.found was verified above, it depends here on the proportional font alone.
    QCOMPARE(dialog->findChild<QLabel*>(u"FontHint"_s) != nullptr, !(gothic.found && proportional.found));
}

void tst_OptionsDialog::closeLeadsBackToTheTitle()
{
    Fixture f;
    QPointer<OptionsDialog> dialog = f.open(nullptr);
    // Sent to the focused widget, so this also proves that the control in focus does not swallow
    // Escape.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
}

void tst_OptionsDialog::serverFieldsShowAndKeepTheOptions()
{
    Fixture f;
    // Written before the dialog opens, as its fields are filled from the file. Port 5433 is not
    // PostgreSQL's usual 5432, so a field left at the usual value would be noticed.
    TestSupport::writeFile(OptionsStore::path(f.state.DataDir),
                           "[HistoryServer]\nUse=true\nHost=school-server\nPort=5433\nDatabase=kibarin\n"
                           "User=kibarin_pupil\nSslMode=require\nService=room\n");
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    QCOMPARE(dialog->findChild<QCheckBox*>(u"UseServer"_s)->isChecked(), true);
    QCOMPARE(dialog->findChild<QLineEdit*>(u"ServerHost"_s)->text(), u"school-server"_s);
    QCOMPARE(dialog->findChild<QSpinBox*>(u"ServerPort"_s)->value(), 5433);
    QCOMPARE(dialog->findChild<QLineEdit*>(u"ServerDatabase"_s)->text(), u"kibarin"_s);
    QCOMPARE(dialog->findChild<QLineEdit*>(u"ServerUser"_s)->text(), u"kibarin_pupil"_s);
    QCOMPARE(dialog->findChild<QComboBox*>(u"ServerTls"_s)->currentText(), u"必ず使う"_s);
    // The history in use is the one the program started with, not the fields.
    QVERIFY2(TestSupport::labelText(dialog, "HistoryInUse").startsWith(u"使用中の履歴: この PC のファイル"_s),
             qUtf8Printable(TestSupport::labelText(dialog, "HistoryInUse")));

    auto* className = dialog->findChild<QLineEdit*>(u"ClassName"_s);
    className->setFocus();
    className->setText(u"1年2組"_s); // typed through the input method, which the test has not
    // Return ends the editing, and that alone must save the field: nothing else is pressed before
    // the file is read.
    QTest::keyClick(className, Qt::Key_Return);
    auto* host = dialog->findChild<QLineEdit*>(u"ServerHost"_s);
    // Without the selection the typed address would be added to school-server and not replace it.
    host->selectAll();
    QTest::keyClicks(host, u"10.0.0.5"_s);
    QTest::keyClick(host, Qt::Key_Return);
    const ServerOptions::Values kept = ServerOptions::read(f.state.DataDir, {});
    QCOMPARE(kept.className, u"1年2組"_s);
    QCOMPARE(kept.address.host, u"10.0.0.5"_s);
    // Neither this value nor the service was edited. Both must survive the rewriting of the file
    // that the other fields caused.
    QCOMPARE(kept.address.sslMode, u"require"_s);
    QCOMPARE(kept.address.service, u"room"_s);
    // Lowered first, so that a key such as Password would be found in any spelling.
    QVERIFY(!TestSupport::readFile(OptionsStore::path(f.state.DataDir)).toLower().contains("password"));
    QVERIFY(f.boxes.shown.isEmpty());
    // Off: the fields wait, and the file history is what the next start uses.
    QTest::keyClick(dialog->findChild<QCheckBox*>(u"UseServer"_s), Qt::Key_Space);
    QVERIFY(!host->isEnabled());
    QVERIFY(!ServerOptions::read(f.state.DataDir, {}).useServer);
}

void tst_OptionsDialog::serverInUseIsCheckedWithoutWaiting_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("says");
    QTest::newRow("server reached") << true << u"に接続できます"_s;
    QTest::newRow("a server that never answers") << false << u"に接続できません"_s;
}

// Both rows open the dialog at once and differ only in what the label says later. The silent port
// accepts nobody's request but keeps the connection open, which is the slow case; a closed port
// would be refused immediately.
void tst_OptionsDialog::serverInUseIsCheckedWithoutWaiting()
{
    QFETCH(bool, listening);
    QFETCH(QString, says);
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // libpq takes the password from this file, so the row with the running server connects without
    // asking for one.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
    // Takes the connection and says nothing, as a server behind a broken network: libpq gives up
    // after its time limit, while the window goes on.
    const SilentPort silent;
    QVERIFY(silent.port > 0);
    Fixture f;
    f.state.HistoryServer =
        listening ? server.uri(u"postgres"_s) : u"postgresql://127.0.0.1:%1/kibarin"_s.arg(silent.port);
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    QVERIFY(
        TestSupport::labelText(dialog, "HistoryInUse").startsWith(u"使用中の履歴: サーバー 127.0.0.1:"_s));
    // The window is up before the answer comes.
    QVERIFY2(TestSupport::labelText(dialog, "HistoryReachable").endsWith(u"に接続しています..."_s),
             qUtf8Printable(TestSupport::labelText(dialog, "HistoryReachable")));
    // The time is an upper limit, as the wait ends when the text appears. It has to stay longer
    // than the time libpq is given for the silent port, or that row fails before the answer comes.
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::labelText(dialog, "HistoryReachable").contains(says), 10000);
    // A server that cannot be reached is told in the label only; a box would interrupt the user
    // for a check that runs by itself.
    QVERIFY(f.boxes.shown.isEmpty());
}

void tst_OptionsDialog::passwordIsAskedForOnRequest()
{
    // Its answer is a plain QString, so this asker always gives a password and never plays a
    // cancelled box.
    struct Asker final : PasswordAsker
    {
        std::optional<QString> askPassword(const QString& prompt) override
        {
            prompts.append(prompt);
            return answer;
        }
        QString answer;
        QStringList prompts;
    } asker;
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // No password can be found there, so the first check has to come back with the need for one.
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    asker.answer = server.password();
    Fixture f;
    f.state.HistoryServer = server.uri(u"postgres"_s);
    QPointer<OptionsDialog> dialog = f.open(&f.eraser);
    // The asker is not a constructor argument. It must be set before the button is clicked, which
    // is when it gets used.
    dialog->setPasswordAsker(&asker);
    auto* enter = dialog->findChild<QPushButton*>(u"EnterPassword"_s);
    // The button appears only once the check in the background has returned. The label's text goes
    // into the failure message, since it tells what the server answered.
    QTRY_VERIFY2_WITH_TIMEOUT(enter->isVisible(),
                              qUtf8Printable(TestSupport::labelText(dialog, "HistoryReachable")), 10000);
    QVERIFY2(TestSupport::labelText(dialog, "HistoryReachable").contains(u"パスワードが必要です"_s),
             qUtf8Printable(TestSupport::labelText(dialog, "HistoryReachable")));
    // click() runs the handler before it returns, so the prompt and the stored password can be
    // compared right away. The new check of the server is not done by then, which is why the label
    // is waited for.
    enter->click();
    QCOMPARE(asker.prompts.size(), 1);
    QCOMPARE(f.state.HistoryServerPassword, server.password());
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::labelText(dialog, "HistoryReachable").endsWith(u"に接続できます"_s),
                             10000);
    QVERIFY(!enter->isVisible());
    // Only in memory: nothing of it in the data folder.
    for (const QString& file : QDir(f.folder()).entryList(QDir::Files))
        QVERIFY(!TestSupport::readFile(f.folder() + file).contains(server.password().toUtf8()));
    // Environment variables outlive the test, so the working password file is put back for
    // whatever connects next.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

QTEST_MAIN(tst_OptionsDialog)
#include "tst_OptionsDialog.moc"
