/*
 * Checks how the options travel between AppState and options.ini, with no window involved. Before
 * each row init makes an empty folder and a fresh state, and the tests then write a file, load it,
 * or save and load it back into a second state. Values are often preset to the opposite of what is
 * expected, so that a load which does nothing cannot pass. The last two tests cover places that
 * cannot be written and files that must not be read to the end.
 */
#include "options/OptionsStore.h"

#include "app/AppState.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_OptionsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileGivesTheOptions_data();
    void fileGivesTheOptions();
    void savedOptionsLoadBack_data();
    void savedOptionsLoadBack();
    void japaneseOptions_data();
    void japaneseOptions();
    void failedSaveSaysSo();
    void oddFileKeepsTheDefaults_data();
    void oddFileKeepsTheDefaults();

private:
    // Replaced before each row; destroying the old QTemporaryDir removes its folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    AppState m_state;
};

void tst_OptionsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = AppState();
    // The slash has to be there, because the file name is joined straight onto DataDir.
    m_state.DataDir = m_dir->path() + u'/';
}

// The markers in angle brackets are needed because an empty QByteArray already means an empty
// file, which is a case of its own.
void tst_OptionsStore::fileGivesTheOptions_data()
{
    QTest::addColumn<QByteArray>("file"); // "<none>": no file; "<folder>": a folder in its place
    QTest::addColumn<bool>("missSound");
    QTest::addColumn<bool>("keepHistory");
    QTest::newRow("no file means defaults") << QByteArray("<none>") << true << true;
    QTest::newRow("a folder in its place means defaults") << QByteArray("<folder>") << true << true;
    QTest::newRow("empty file means defaults") << QByteArray() << true << true;
    QTest::newRow("both off") << QByteArray("[Practice]\nMissSound=false\n[History]\nKeep=false\n") << false
                              << false;
    QTest::newRow("one off, the other left out")
        << QByteArray("[History]\r\nKeep=false\r\n") << true << false;
    QTest::newRow("case and blanks") << QByteArray("[Practice]\nMissSound = FALSE \n") << false << true;
    // Only the words true and false count. The 0 is not taken as false, so MissSound stays at its
    // default, true.
    QTest::newRow("neither true nor false means the default")
        << QByteArray("[Practice]\nMissSound=0\n[History]\nKeep=maybe\n") << true << true;
    // The explicit length is needed because the data starts with a NUL byte; without it the array
    // would end there and be empty.
    QTest::newRow("binary rubbish means defaults") << QByteArray("\x00\xFF[\x01=\n", 7) << true << true;
}

void tst_OptionsStore::fileGivesTheOptions()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, missSound);
    QFETCH(bool, keepHistory);
    const QString path = OptionsStore::path(m_state.DataDir);
    QCOMPARE(path, m_state.DataDir + u"options.ini"_s);
    if (file == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else if (file != "<none>")
        TestSupport::writeFile(path, file);
    // Left from before; loading sets both.
    m_state.MissSound = !missSound;
    m_state.KeepHistory = !keepHistory;

    // In the row with only Keep=false in the file, MissSound comes in as false and KeepHistory as
    // true. Load has to turn both round: the first to its default, as the file leaves it out, the
    // second to what the file says.
    OptionsStore::load(m_state);

    QCOMPARE(m_state.MissSound, missSound);
    QCOMPARE(m_state.KeepHistory, keepHistory);
}

void tst_OptionsStore::savedOptionsLoadBack_data()
{
    QTest::addColumn<bool>("missSound");
    QTest::addColumn<bool>("keepHistory");
    QTest::addColumn<QByteArray>("before"); // the file before the save; "<none>": no file
    QTest::newRow("both on") << true << true << QByteArray("<none>");
    QTest::newRow("sound off") << false << true << QByteArray("<none>");
    QTest::newRow("history off") << true << false << QByteArray("<none>");
    QTest::newRow("both off") << false << false << QByteArray("<none>");
    // The parser gives up on these, yet the save writes over them: saved is what the disk holds.
    QTest::newRow("over binary rubbish") << false << true << QByteArray("\x00\xFF[\x01=\n", 7);
    // The closing bracket is missing, so the old MissSound line belongs to no proper group. After
    // the save only the new values may count.
    QTest::newRow("over an unclosed header") << true << false << QByteArray("[Practice\nMissSound=true\n");
}

// Saves from one state and loads into another that starts with both values reversed, so the values
// can have travelled only through the file.
void tst_OptionsStore::savedOptionsLoadBack()
{
    QFETCH(bool, missSound);
    QFETCH(bool, keepHistory);
    QFETCH(QByteArray, before);
    if (before != "<none>")
        TestSupport::writeFile(OptionsStore::path(m_state.DataDir), before);
    m_state.MissSound = missSound;
    m_state.KeepHistory = keepHistory;
    QVERIFY(OptionsStore::save(m_state));
    // Nothing but the options file is written; kibarin.ini is not touched.
    QCOMPARE(QDir(m_state.DataDir).entryList(QDir::Files), QStringList{u"options.ini"_s});

    AppState loaded;
    loaded.DataDir = m_state.DataDir;
    loaded.MissSound = !missSound;
    loaded.KeepHistory = !keepHistory;
    OptionsStore::load(loaded);
    QCOMPARE(loaded.MissSound, missSound);
    QCOMPARE(loaded.KeepHistory, keepHistory);
}

// Both options are off by default, unlike MissSound and KeepHistory, so a missing or unreadable
// value has to give false here.
void tst_OptionsStore::japaneseOptions_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("kunrei");
    QTest::addColumn<bool>("singleN");
    QTest::newRow("defaults: Hepburn guide, final n typed twice") << QByteArray() << false << false;
    QTest::newRow("both set") << QByteArray("[Japanese]\nKunreiGuide=true\nSingleFinalN=true\n") << true
                              << true;
    // yes is not one of the accepted words and gives the default, false, while TRUE is accepted in
    // capitals. One bad value does not spoil its neighbour.
    QTest::newRow("one set, the other rubbish")
        << QByteArray("[Japanese]\nKunreiGuide=yes\nSingleFinalN=TRUE\n") << false << true;
}

void tst_OptionsStore::japaneseOptions()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, kunrei);
    QFETCH(bool, singleN);
    // The extra group is in every row, so each also shows that the Japanese options and MissSound
    // are read from one file side by side.
    TestSupport::writeFile(OptionsStore::path(m_state.DataDir), file + "[Practice]\nMissSound=false\n");
    m_state.KunreiGuide = !kunrei;
    m_state.SingleFinalN = !singleN;
    OptionsStore::load(m_state);
    QCOMPARE(m_state.KunreiGuide, kunrei);
    QCOMPARE(m_state.SingleFinalN, singleN);
    QCOMPARE(m_state.MissSound, false);

    // Saved and loaded back, beside the other options.
    m_state.KunreiGuide = !kunrei;
    // KunreiGuide is now the reverse of what the file says, while the other two are as loaded.
    // With both set in the file, the save has to write false for the guide and keep true for the
    // final n.
    QVERIFY(OptionsStore::save(m_state));
    AppState loaded;
    loaded.DataDir = m_state.DataDir;
    OptionsStore::load(loaded);
    QCOMPARE(loaded.KunreiGuide, !kunrei);
    QCOMPARE(loaded.SingleFinalN, singleN);
    QCOMPARE(loaded.MissSound, false);
}

void tst_OptionsStore::failedSaveSaysSo()
{
    m_state.DataDir = m_dir->filePath(u"missing/deeper"_s) + u'/';
    // QSettings would make the folders; a file where the folder should be cannot be made into one.
    TestSupport::writeFile(m_dir->filePath(u"missing"_s), "x");
    m_state.MissSound = false;
    QVERIFY(!OptionsStore::save(m_state));
    // The blocking file must come through the failed save unchanged, neither removed nor
    // overwritten.
    QCOMPARE(TestSupport::readFile(m_dir->filePath(u"missing"_s)), QByteArray("x"));
}

void tst_OptionsStore::oddFileKeepsTheDefaults_data()
{
    QTest::addColumn<int>("kind"); // a TestSupport::OddFile, or -1 for a file far too large
    QTest::newRow("pipe") << int(TestSupport::OddFile::Fifo);
    QTest::newRow("link to /dev/zero") << int(TestSupport::OddFile::LinkToDevZero);
    QTest::newRow("far too large") << -1;
}

// Load has to fall back to the default and save has to refuse, in all three rows. A reader that
// simply opened the path could hang on the pipe or never reach the end of /dev/zero.
void tst_OptionsStore::oddFileKeepsTheDefaults()
{
    // Neither loading nor saving may wait on a pipe or read for ever.
    QFETCH(int, kind);
    const QString path = OptionsStore::path(m_state.DataDir);
    if (kind < 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Practice]\nMissSound=false\n");
        // The start of the file is valid and says MissSound=false. Since true is expected below,
        // the file has to be turned down for its size, not for its content.
        QVERIFY(file.resize(64 * 1024 * 1024)); // sparse: the test stays fast
    } else {
        QVERIFY(TestSupport::placeOddFile(path, TestSupport::OddFile(kind)));
    }
    m_state.MissSound = false;
    OptionsStore::load(m_state);
    QCOMPARE(m_state.MissSound, true);
    QVERIFY(!OptionsStore::save(m_state));
    // The refused save must leave the path as it was. Had it put a regular file in place of the
    // pipe or the link, isFile would be true in those rows.
    QCOMPARE(QFileInfo(path).isFile(), kind < 0);
}

// Needs no display: this makes a QCoreApplication, which is enough for files and settings.
QTEST_GUILESS_MAIN(tst_OptionsStore)
#include "tst_OptionsStore.moc"
