/*
 * Tests UserRegistry on real files in a temporary folder: the sections it seeds in kibarin.ini,
 * the name list kbr.dat, the rules for new names and the loading of totals. The steps build on one
 * another: CheckRegistration takes the name into CurrentUser and reads its totals, SeedUserRecords
 * writes the sections of that user, and AppendUserName adds a line to the list. Most results are
 * compared as whole files in bytes, so order, line ends and untouched sections count too. init
 * gives each test function and data row a new folder and a new state.
 */
#include "users/UserRegistry.h"

#include "app/AppState.h"
#include "settings/Cp932.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using TestSupport::cp932;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// The settings file as SeedSettingsFile leaves it. The sections of a new user are appended after
// it.
const QByteArray kSystem = "[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n";

// The five sections a registration writes, as the file holds them.
QByteArray seededUser(const QByteArray& user, const QByteArray& recordUser)
{
    // The two names can differ: for a typed " abcd" the user section is "[abcd]", while a record
    // section is "[SCORE30: abcd]".
    QByteArray bytes = "[" + user + "]\r\nTOTAL_HIT=0\r\nTOTAL_USE=0\r\n";
    const auto section = [&](const char* prefix, int courses, const char* suffix) {
        bytes += QByteArray("[") + prefix + recordUser + "]\r\n";
        for (int c = 1; c <= courses; ++c)
            bytes += QByteArray::number(c) + suffix + "=0,0,0,00/00/00,00:00:00\r\n";
    };
    // Two totals and 8 + 8 + 9 + 9 records make the 36 values of one user. The order of the
    // sections is part of the expected bytes.
    section("SCORE30:", 8, "REC");
    section("SCORE60:", 8, "REC");
    section("TANGO30:", 9, "TAN");
    section("TANGO60:", 9, "TAN");
    return bytes;
}

} // namespace

class tst_UserRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void registersInAnEmptyFolder();
    void registeringAgainResetsRecords();
    void seedingIsTheThirtySixWrites();
    void namesWithBlanks_data();
    void namesWithBlanks();
    void longNameIsCut();
    void readUserNames_data();
    void readUserNames();
    void oddListFileIsNeitherReadNorWritten_data();
    void oddListFileIsNeitherReadNorWritten();
    void appendUserName();
    void failedAppendLeavesList_data();
    void failedAppendLeavesList();
    void appendUndoesAPartialLine();
    void validateNewName_data();
    void validateNewName();
    void loadsTotals();
    void nameRegisteredMeanwhileIsListedOnce();
    void listIsInTheDataFolder();

private:
    QString path(const QString& name) const { return m_state.DataDir + name; }
    void registerUser(UserRegistry& registry, const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
    AppState m_state;
    // The registries of the tests work on this store and on m_state directly, so what they change
    // can be read here after the call.
    SettingsStore m_settings;
};

void tst_UserRegistry::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder with the
    // files in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = AppState{};
    // The slash at the end is needed because file names are appended directly, as path() does.
    m_state.AppDir = m_dir->path() + u'/';
    m_state.DataDir = m_state.AppDir;
    // path() builds on DataDir, so that has to be set first. The store needs the path before it
    // can seed the file.
    m_state.SettingsPath = path(u"kibarin.ini"_qs);
    m_settings.setPath(m_state.SettingsPath);
    QCOMPARE(m_settings.SeedSettingsFile(), WriteResult::Written);
}

// What the registration dialog does with the registry.
void tst_UserRegistry::registerUser(UserRegistry& registry, const QString& name)
{
    // The check has to come first, for two reasons. It sets CurrentUser, which the next two steps
    // use, and its answer must date from before the seeding: afterwards the section exists and a
    // new name would look registered, so it would never be listed.
    const RegistrationCheck check = registry.CheckRegistration(name);
    QCOMPARE(registry.SeedUserRecords(), WriteResult::Written);
    if (!check.registered)
        QCOMPARE(registry.AppendUserName(m_state.CurrentUser), WriteResult::Written);
}

void tst_UserRegistry::registersInAnEmptyFolder()
{
    UserRegistry registry(m_state, m_settings);
    const RegistrationCheck before = registry.CheckRegistration(u"abcd"_qs);
    QVERIFY(!before.registered);
    // -1 stands for a total that is not in the file, which keeps it apart from the 0 of a user who
    // has not practised yet.
    QCOMPARE(before.totalHit, -1);
    QCOMPARE(m_state.CurrentUser, u"abcd"_qs);

    // The check above wrote nothing to the files, so the name still counts as new here.
    registerUser(registry, u"abcd"_qs);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\n"));
    QCOMPARE(readFile(m_state.SettingsPath), kSystem + seededUser("abcd", "abcd"));
    const RegistrationCheck after = registry.CheckRegistration(u"abcd"_qs);
    QVERIFY(after.registered);
    QCOMPARE(after.totalHit, 0);
    QCOMPARE(after.totalUse, 0);
}

void tst_UserRegistry::registeringAgainResetsRecords()
{
    UserRegistry registry(m_state, m_settings);
    registerUser(registry, u"abcd"_qs);
    const QByteArray seeded = readFile(m_state.SettingsPath);
    // Changes four of the 36 values, both totals and a record in the first and in the last group,
    // to see that the reset reaches them all.
    m_settings.WriteSettings({{u"abcd"_qs, u"TOTAL_HIT"_qs, u"1234"_qs},
                              {u"abcd"_qs, u"TOTAL_USE"_qs, u"10"_qs},
                              {u"SCORE30:abcd"_qs, u"3REC"_qs, u"120,2,118,24/05/17,10:11:12"_qs},
                              {u"TANGO60:abcd"_qs, u"9TAN"_qs, u"50,0,50,24/05/17,10:11:12"_qs}});

    // ABCD is abcd again: the sections match without regard to case.
    const RegistrationCheck check = registry.CheckRegistration(u"ABCD"_qs);
    QVERIFY(check.registered);
    QCOMPARE(check.totalHit, 1234);
    QCOMPARE(check.totalUse, 10);
    registerUser(registry, u"ABCD"_qs);
    // Equal to the last byte although "ABCD" was typed: the values are replaced where they stand,
    // and the section names keep their first spelling.
    QCOMPARE(readFile(m_state.SettingsPath), seeded);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\n"));
}

// Seeding in one call must give the same file as 36 single writes, one after the other. The single
// writes produce the expected bytes, so the test holds whatever places the store chooses for new
// keys.
void tst_UserRegistry::seedingIsTheThirtySixWrites()
{
    // A start file with awkward spots: a comment, a record section holding just its first record
    // and followed by a blank line, another section behind it, and no line end at the close.
    const QByteArray before = kSystem + "; kept\r\n[SCORE30:やまだ]\r\n1REC=9,9,9,d,t\r\n\r\n[other]\r\nx=1";
    const QString user = u"やまだ"_qs;
    QList<SettingWrite> writes{{user, u"TOTAL_HIT"_qs, u"0"_qs}, {user, u"TOTAL_USE"_qs, u"0"_qs}};
    for (const char* prefix : {"SCORE30:", "SCORE60:"}) {
        for (int c = 1; c <= 8; ++c)
            writes.append({QLatin1String(prefix) + user, QString::number(c) + u"REC"_qs,
                           u"0,0,0,00/00/00,00:00:00"_qs});
    }
    for (const char* prefix : {"TANGO30:", "TANGO60:"}) {
        for (int c = 1; c <= 9; ++c)
            writes.append({QLatin1String(prefix) + user, QString::number(c) + u"TAN"_qs,
                           u"0,0,0,00/00/00,00:00:00"_qs});
    }
    // 2 totals + 2 × 8 + 2 × 9 records = 36.
    QCOMPARE(writes.size(), 36);
    writeFile(m_state.SettingsPath, cp932(QString::fromUtf8(before)));
    for (const SettingWrite& write : writes)
        m_settings.WriteSetting(write.section, write.key, write.value);
    const QByteArray oneByOne = readFile(m_state.SettingsPath);

    // The single writes have changed the file, so the start is restored to give the seeding the
    // same ground.
    writeFile(m_state.SettingsPath, cp932(QString::fromUtf8(before)));
    UserRegistry registry(m_state, m_settings);
    // Called for its effect on CurrentUser, which tells SeedUserRecords whose sections to write.
    // The answer is not needed.
    registry.CheckRegistration(user);
    QCOMPARE(registry.SeedUserRecords(), WriteResult::Written);
    QCOMPARE(readFile(m_state.SettingsPath), oneByOne);
    // Guards against both ways being wrong alike: the old 9,9,9 record is overwritten in place,
    // and the second record joins it directly, ahead of the blank line.
    QVERIFY(oneByOne.contains(cp932(u"[SCORE30:やまだ]\r\n1REC=0,0,0,00/00/00,00:00:00\r\n2REC="_qs)));
}

void tst_UserRegistry::namesWithBlanks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("recordName");
    QTest::newRow("trailing blanks are the same user") << u"abcd  "_qs << QByteArray("abcd");
    // The user section ignores the blank; the record sections keep it after the colon.
    QTest::newRow("leading blank names other record sections") << u" abcd"_qs << QByteArray(" abcd");
}

void tst_UserRegistry::namesWithBlanks()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, recordName);
    UserRegistry registry(m_state, m_settings);
    registerUser(registry, typed);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\n"));
    QCOMPARE(readFile(m_state.SettingsPath), kSystem + seededUser("abcd", recordName));
    // The plain "abcd" counts as registered in both rows, even where the record sections carry the
    // leading blank, because the user section is what the check goes by.
    QVERIFY(registry.CheckRegistration(u"abcd"_qs).registered);
    QCOMPARE(registry.ReadUserNames(), QStringList{u"abcd"_qs});
}

void tst_UserRegistry::longNameIsCut()
{
    UserRegistry registry(m_state, m_settings);
    // 250 + 7 = 257 characters, of which the last two are cut. The 255 that remain take 510 bytes
    // in code page 932, so the limit counts characters and not bytes.
    const QString typed = QString(250, u'あ') + u"いうえおかきく"_qs;
    registerUser(registry, typed);
    QCOMPARE(m_state.CurrentUser, typed.left(255));
    QCOMPARE(registry.ReadUserNames(), QStringList{typed.left(255)});
    QVERIFY(registry.CheckRegistration(typed.left(255)).registered);
    // A name one character shorter is another user: the names are compared whole, not by their
    // beginning.
    QVERIFY(!registry.CheckRegistration(typed.left(254)).registered);
}

void tst_UserRegistry::readUserNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("names in the file's order")
        << QByteArray("abcd\r\nzzzz\r\nAAAA\r\n") << QStringList{u"abcd"_qs, u"zzzz"_qs, u"AAAA"_qs};
    // The empty entry is kept and not skipped, so the entries stay in step with the lines. It is
    // the kind of entry that the sign-in has to refuse.
    QTest::newRow("empty line gives an empty entry")
        << QByteArray("abcd\r\n\r\nefgh\r\n") << QStringList{u"abcd"_qs, QString(), u"efgh"_qs};
    QTest::newRow("blanks removed") << QByteArray("  abcd \t\r\n \r\n") << QStringList{u"abcd"_qs, QString()};
    QTest::newRow("bare LF") << QByteArray("abcd\nefgh\n") << QStringList{u"abcd"_qs, u"efgh"_qs};
    // A last line counts without its line end, while a line end at the close of the file, as in
    // the first row, adds no further empty entry.
    QTest::newRow("last line without line end")
        << QByteArray("abcd\r\nefgh") << QStringList{u"abcd"_qs, u"efgh"_qs};
    // No line at all gives no entry, unlike an empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("japanese names") << cp932(u"やまだ\r\nｷﾊﾞﾘﾝ\r\nゾウ\r\n"_qs)
                                    << QStringList{u"やまだ"_qs, u"ｷﾊﾞﾘﾝ"_qs, u"ゾウ"_qs};
    // Each byte that cannot be decoded becomes one U+FFFD. 0x82 begins a two-byte character but
    // must not swallow the line end behind it, or two lines would run into one; 0x81 has nothing
    // behind it at all.
    QTest::newRow("undecodable bytes") << QByteArray("a\xff\x80z\r\n\x82\r\nb\x81")
                                       << QStringList{u"a\uFFFD\uFFFDz"_qs, u"\uFFFD"_qs, u"b\uFFFD"_qs};
    // A line longer than a name can be gives the first 255 characters, as a typed name is taken.
    QTest::newRow("line of ten megabytes is cut") << QByteArray(10 * 1024 * 1024, 'x') + "\r\nabcd\r\n"
                                                  << QStringList{QString(255, u'x'), u"abcd"_qs};
    // The leading blanks go before the cut and do not use up any of the 255 characters; after a
    // cut of the raw line, 253 would be left.
    QTest::newRow("long japanese line is cut after its leading blanks")
        << "  " + cp932(QString(300, u'あ')) << QStringList{QString(255, u'あ')};
    // The first 255 characters are 254 times y and one blank, which is then dropped, leaving 254.
    // The "z" lies beyond the cut, so it does not turn the blanks into part of the name.
    QTest::newRow("trailing blanks inside the cut are dropped")
        << QByteArray(254, 'y') + QByteArray(100, ' ') + "z" << QStringList{QString(254, u'y')};
}

void tst_UserRegistry::readUserNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    writeFile(path(u"kbr.dat"_qs), file);
    const UserRegistry registry(m_state, m_settings);
    QCOMPARE(registry.ReadUserNames(), names);
}

void tst_UserRegistry::oddListFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<TestSupport::OddFile>("kind");
    QTest::newRow("pipe") << TestSupport::OddFile::Fifo;
    QTest::newRow("link to /dev/zero") << TestSupport::OddFile::LinkToDevZero;
}

void tst_UserRegistry::oddListFileIsNeitherReadNorWritten()
{
    // Neither the list nor the check of its last line end may wait on a pipe or read for ever.
    QFETCH(TestSupport::OddFile, kind);
    QVERIFY(TestSupport::placeOddFile(path(u"kbr.dat"_qs), kind));
    UserRegistry registry(m_state, m_settings);
    QCOMPARE(registry.ReadUserNames(), QStringList());
    QCOMPARE(registry.AppendUserName(u"abcd"_qs), WriteResult::Failed);
    // isFile() follows a link, so this holds for both kinds as long as the odd file is still in
    // place and has not been replaced by an ordinary one.
    QVERIFY(!QFileInfo(path(u"kbr.dat"_qs)).isFile());
}

void tst_UserRegistry::appendUserName()
{
    UserRegistry registry(m_state, m_settings);
    // A list that does not exist yet reads as empty, and the first append creates it.
    QCOMPARE(registry.ReadUserNames(), QStringList());
    QCOMPARE(registry.AppendUserName(u"  abcd "_qs), WriteResult::Written);
    QCOMPARE(registry.AppendUserName(u"やまだ"_qs), WriteResult::Written);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\n") + cp932(u"やまだ\r\n"_qs));

    // A hand-edited list without its last line end keeps its last name whole.
    writeFile(path(u"kbr.dat"_qs), "abcd\r\nefgh");
    // The missing line end is added first. Without it the new name would run on from the old one,
    // as "efghijkl".
    QCOMPARE(registry.AppendUserName(u"ijkl"_qs), WriteResult::Written);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\nefgh\r\nijkl\r\n"));
    // A lone CR is only half a line end. The names are compared here and not the bytes, since what
    // matters is that the two stay apart.
    writeFile(path(u"kbr.dat"_qs), "abcd\r");
    QCOMPARE(registry.AppendUserName(u"ijkl"_qs), WriteResult::Written);
    QCOMPARE(registry.ReadUserNames(), (QStringList{u"abcd"_qs, u"ijkl"_qs}));
}

void tst_UserRegistry::failedAppendLeavesList_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("name");
    QTest::newRow("name code page 932 cannot hold") << QString() << u"abcd\u00FC"_qs;
    QTest::newRow("folder does not exist") << u"missing/"_qs << u"abcd"_qs;
    QTest::newRow("a folder where the list should be") << u"folder/"_qs << u"abcd"_qs;
}

void tst_UserRegistry::failedAppendLeavesList()
{
    QFETCH(QString, appDir);
    QFETCH(QString, name);
    // The list that must survive lies in the base folder in every row; the row with the name that
    // cannot be stored is the one that aims at it.
    writeFile(path(u"kbr.dat"_qs), "abcd\r\n");
    QVERIFY(QDir(m_dir->path()).mkpath(u"folder/kbr.dat"_qs));
    // Redirects the registry to a subfolder for the rows that name one, e.g. "missing/". It must
    // happen before the calls below, and path() follows it too.
    m_state.DataDir += appDir;
    UserRegistry registry(m_state, m_settings);
    QCOMPARE(registry.AppendUserName(name), WriteResult::Failed);
    QCOMPARE(registry.ReadUserNames(), appDir.isEmpty() ? QStringList{u"abcd"_qs} : QStringList());
    // Reached through m_dir, because path() may now point into the subfolder.
    QCOMPARE(readFile(m_dir->filePath(u"kbr.dat"_qs)), QByteArray("abcd\r\n"));
}

// Stands in for a disk that fills up in the middle of a write. A limit on file size lets the first
// bytes of the new line through and refuses the rest; the append has to report the failure and
// take those bytes back, or the list would end in a piece of a name.
void tst_UserRegistry::appendUndoesAPartialLine()
{
    const QByteArray before = QByteArray(1000, 'a') + "\r\n";
    writeFile(path(u"kbr.dat"_qs), before);
    UserRegistry registry(m_state, m_settings);

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The list has 1002 bytes, so 8 are left for a line that needs more. Only the soft limit is
    // lowered, so the process can raise it again.
    small.rlim_cur = 1010;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = registry.AppendUserName(u"a name longer than the room left"_qs);
    // The limit holds for the whole process, so it is lifted and the signal handler restored
    // before any check, as a failing check would leave the function at once.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result, WriteResult::Failed);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), before);
}

void tst_UserRegistry::validateNewName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameCheck>("expected");
    QTest::newRow("ascii") << u"abcd"_qs << NameCheck::Ok;
    QTest::newRow("japanese") << u"山田　太郎"_qs << NameCheck::Ok;
    QTest::newRow("half-width katakana") << u"ｷﾊﾞﾘﾝ"_qs << NameCheck::Ok;
    // An opening bracket, a blank, "=" and ";" do no harm inside a section name; it is the closing
    // bracket that ends it.
    QTest::newRow("blanks and brackets that are harmless") << u" [ab cd=;"_qs << NameCheck::Ok;
    // In code page 932 "ゾ" is the bytes 83 5D, and 5D alone is "]". The check has to look at
    // characters, not at encoded bytes, to accept it.
    QTest::newRow("trail byte looks like a bracket") << u"ゾウさん"_qs << NameCheck::Ok;
    QTest::newRow("closing bracket") << u"ab]cd"_qs << NameCheck::ForbiddenCharacter;
    QTest::newRow("line feed") << u"ab\ncd"_qs << NameCheck::ForbiddenCharacter;
    QTest::newRow("carriage return") << u"abcd\r"_qs << NameCheck::ForbiddenCharacter;
    QTest::newRow("tab") << u"ab\tcd"_qs << NameCheck::ForbiddenCharacter;
    // The length is given because a search for the terminator would stop at the NUL in the middle.
    QTest::newRow("NUL") << QStringView(u"ab\0cd", 5).toString() << NameCheck::ForbiddenCharacter;
    QTest::newRow("delete") << u"ab\u007Fcd"_qs << NameCheck::ForbiddenCharacter;
    QTest::newRow("umlaut") << u"Jürgen"_qs << NameCheck::NotEncodable;
    QTest::newRow("hangul") << u"김철수"_qs << NameCheck::NotEncodable;
    QTest::newRow("emoji") << u"abcd\U0001F600"_qs << NameCheck::NotEncodable;
    // 255 characters, 256 UTF-16 units: the cut keeps the last character whole.
    QTest::newRow("emoji as the 255th character")
        << QString(254, u'a') + u"\U0001F600"_qs << NameCheck::NotEncodable;
    // The name is cut to 255 characters before it is judged, so what would not be stored cannot
    // cause a refusal.
    QTest::newRow("only what is cut away is bad") << QString(255, u'a') + u"]\u00FC"_qs << NameCheck::Ok;
    // Code page 932 holds these only as other characters: stored, they would come back changed.
    for (const char16_t c :
         {u'\u301C', u'\u2212', u'\u00A5', u'\u203E', u'\u2014', u'\u2016', u'\u00A2', u'\u00A3', u'\u00AC'})
        QTest::addRow("U+%04X comes back as another character", unsigned(c))
            << u"abcd"_qs + QChar(c) << NameCheck::NotEncodable;
    // In the same order, these are the characters that the nine refused above would come back as.
    QTest::newRow("the full-width forms they become are kept") << u"ab～－￥￣―∥￠￡￢"_qs << NameCheck::Ok;
}

void tst_UserRegistry::validateNewName()
{
    QFETCH(QString, name);
    QFETCH(NameCheck, expected);
    const NameValidation validation = UserRegistry::validateNewName(name);
    QCOMPARE(validation.check, expected);
    // The other answers are about a rule or about nothing, so the character is looked at for this
    // one only.
    if (expected != NameCheck::NotEncodable)
        return;
    // The character named is one of the name's own, whole, and the one that cannot be kept.
    QVERIFY(name.contains(validation.character));
    // A single unit from the surrogate range would be half an emoji, which a warning could not
    // show.
    QVERIFY2(!(validation.character.size() == 1 && validation.character[0].isSurrogate()),
             "half a character named");
    // Covers both reasons for a refusal: no bytes at all, as for an emoji, or bytes that decode to
    // something else, as for the wave dash.
    const std::optional<QByteArray> bytes = Cp932::encode(validation.character);
    QVERIFY(!bytes || Cp932::decode(*bytes) != validation.character);
}

void tst_UserRegistry::loadsTotals()
{
    // The second user has no TOTAL_USE, to see how a missing value is loaded.
    m_settings.WriteSettings({{u"abcd"_qs, u"TOTAL_HIT"_qs, u"1234"_qs},
                              {u"abcd"_qs, u"TOTAL_USE"_qs, u"10"_qs},
                              {u"efgh"_qs, u"TOTAL_HIT"_qs, u"5"_qs}});
    UserRegistry registry(m_state, m_settings);
    const RegistrationCheck check = registry.CheckRegistration(u"abcd"_qs);
    // Given a check, the totals it already holds go into the state.
    registry.LoadTotals(check);
    QCOMPARE(m_state.TotalHits, 1234);
    QCOMPARE(m_state.TotalUses, 10);

    registry.CheckRegistration(u"efgh"_qs);
    // Without an argument the totals are those of the user checked last. The -1 of the missing
    // TOTAL_USE replaces the 10 of the user before, so nothing of "abcd" stays behind.
    registry.LoadTotals();
    QCOMPARE(m_state.TotalHits, 5);
    QCOMPARE(m_state.TotalUses, -1);
}

// Another copy of the program registers the name between this copy's check and its writes.
void tst_UserRegistry::nameRegisteredMeanwhileIsListedOnce()
{
    UserRegistry registry(m_state, m_settings);
    // This answer is out of date as soon as the other registry below has written, which is the
    // situation under test.
    QVERIFY(!registry.CheckRegistration(u"abcd"_qs).registered);

    // A state and a store of its own on the same files, as a second process would have; nothing
    // but the files connects the two registries.
    AppState otherState = m_state;
    SettingsStore otherSettings(m_state.SettingsPath);
    UserRegistry other(otherState, otherSettings);
    otherState.CurrentUser = u"abcd"_qs;
    QVERIFY(other.RegisterCurrentUser().ok());

    // Still a success, and the name is listed once. RegisterCurrentUser therefore cannot go by the
    // earlier check alone; it has to notice what is in the files by now.
    QVERIFY(registry.RegisterCurrentUser().ok());
    QCOMPARE(registry.ReadUserNames(), QStringList{u"abcd"_qs});
    QCOMPARE(readFile(m_state.SettingsPath), kSystem + seededUser("abcd", "abcd"));
}

void tst_UserRegistry::listIsInTheDataFolder()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"program"_qs));
    // The program folder is now a subfolder, while DataDir stays the base folder. init sets both
    // to the same place, where a mix-up of the two would go unnoticed.
    m_state.AppDir = m_dir->filePath(u"program/"_qs);
    UserRegistry registry(m_state, m_settings);
    registerUser(registry, u"abcd"_qs);
    QCOMPARE(readFile(path(u"kbr.dat"_qs)), QByteArray("abcd\r\n"));
    // Nothing at all may be written beside the program, neither the list nor a leftover of writing
    // it.
    QVERIFY(QDir(m_state.AppDir).isEmpty());
}

QTEST_GUILESS_MAIN(tst_UserRegistry)
#include "tst_UserRegistry.moc"
