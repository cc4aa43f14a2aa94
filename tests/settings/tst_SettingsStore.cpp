/*
 * Checks an INI settings store byte by byte, against real files in a temporary folder. Most slots
 * come in pairs: a _data slot builds rows of file bytes, requests and expected results, and the
 * slot of the same name runs once for each row. A typical run puts raw bytes at m_path, opens a
 * store there, reads or writes through it, then compares the result and the bytes left on disk.
 * Many of the rows fix code page 932 behaviour, where the second byte of a character can equal a
 * bracket or a letter. The later slots cover failure: refused writes, full disks, links,
 * permissions, locks, size limits and garbage, after which the old bytes must still be there.
 */
#include "settings/SettingsStore.h"

#include "settings/DurableFile.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::cp932;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

using Writes = QList<SettingWrite>;

// Fills the fields in the order section, key, value. All three are strings, so a swapped pair
// would still compile.
SettingWrite w(const QString& section, const QString& key, const QString& value)
{
    return {section, key, value};
}

// Everything in the folder except the settings file itself: a write must leave nothing behind.
QStringList strayFiles(const QString& folder)
{
    // Hidden entries are asked for too, so a leftover temporary copy whose name begins with a dot
    // is still reported.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("kibarin.ini"));
    names.removeAll(QStringLiteral("kibarin.lock")); // the writers' lock, always the same empty file
    return names;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. It runs init() before each row
// of each test, so no row sees files from another. A _data slot has to keep the exact name of its
// test plus the suffix to be found.
class tst_SettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void readSetting_data();
    void readSetting();
    void missingFileGivesDefaults();
    void writeSetting_data();
    void writeSetting();
    void storedValuesLeaveTheFileUntouched_data();
    void storedValuesLeaveTheFileUntouched();
    void batchEqualsSingleWrites_data();
    void batchEqualsSingleWrites();
    void seedSettingsFile();
    void userNumber_data();
    void userNumber();
    void readUserNumber();
    void failedWriteLeavesFile_data();
    void failedWriteLeavesFile();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void writeFailsWhenDiskRefusesBytes();
    void writeKeepsPermissionsAndLinks();
    void oversizedFileIsNeitherReadNorWritten();
    void utf16FileIsReadButNeverWritten();
    void lockFileIsOpenForWriting();
    void lockFailureIsToldApart_data();
    void lockFailureIsToldApart();
    void newFilesOfAGroupFolderAreTheGroups_data();
    void newFilesOfAGroupFolderAreTheGroups();
    void garbageSurvivesAndNeverCrashes_data();
    void garbageSurvivesAndNeverCrashes();

private:
    // Owns the folder of the current row. Being a pointer, it can be exchanged for a new folder in
    // init(), and the old one is deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path inside m_dir where the settings file is expected. init() sets only the name, so a test
    // that needs the file must write it first.
    QString m_path;
};

// Assigning the new folder destroys the previous one, so files and modes changed by the last row
// are gone. A failed check here makes Qt Test skip the row instead of running it without a folder.
void tst_SettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("kibarin.ini"));
}

// In these rows "def" is the default handed to the read and is no value in any of the files. An
// expected "def" therefore means that the lookup found nothing.
void tst_SettingsStore::readSetting_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray user = "[abcd]\r\nTOTAL_HIT=12\r\nTOTAL_USE=3\r\n";
    QTest::newRow("plain value") << user << u"abcd"_qs << u"TOTAL_HIT"_qs << u"12"_qs;
    QTest::newRow("missing section") << user << u"abce"_qs << u"TOTAL_HIT"_qs << u"def"_qs;
    QTest::newRow("missing key") << user << u"abcd"_qs << u"TOTAL"_qs << u"def"_qs;
    QTest::newRow("section ignores case") << user << u"ABCD"_qs << u"TOTAL_USE"_qs << u"3"_qs;
    QTest::newRow("key ignores case") << user << u"abcd"_qs << u"total_use"_qs << u"3"_qs;
    // Blanks and tabs at both ends of the asked names are dropped before comparing, so " \tabcd  "
    // finds [abcd].
    QTest::newRow("blanks around the asked name") << user << u" \tabcd  "_qs << u" TOTAL_USE\t"_qs << u"3"_qs;
    // The header tolerates blanks before and inside the brackets and text after them. The key
    // loses its blanks on both sides, and " 7 " is read as "7".
    QTest::newRow("blanks around names in the file")
        << QByteArray(" \t[ abcd\t] trailing\r\n  TOTAL_HIT \t= 7 \r\n") << u"abcd"_qs << u"TOTAL_HIT"_qs
        << u"7"_qs;
    // Trimming stops at the ends of a name. "SCORE30: abcd" keeps its inner blank and so differs
    // from "SCORE30:abcd".
    QTest::newRow("blank inside a name counts")
        << QByteArray("[SCORE30: abcd]\r\n1REC=x\r\n") << u"SCORE30:abcd"_qs << u"1REC"_qs << u"def"_qs;
    QTest::newRow("blank inside a name found as written")
        << QByteArray("[SCORE30: abcd]\r\n1REC=x\r\n") << u"SCORE30: ABCD"_qs << u"1REC"_qs << u"x"_qs;
    // In k==a=b the key ends at the first equals sign, and everything after it, "=a=b", is the
    // value.
    QTest::newRow("value split at the first equals sign")
        << QByteArray("[s]\r\nk==a=b\r\n") << u"s"_qs << u"k"_qs << u"=a=b"_qs;
    // A null QString compares equal to an empty one, so this expects an empty text and not the
    // default.
    QTest::newRow("empty value is not missing")
        << QByteArray("[s]\r\nk=\r\n") << u"s"_qs << u"k"_qs << QString();
    // The lookup ends with the first matching section. [S] matches [s] without regard to case, but
    // its b=3 is not reached.
    QTest::newRow("first of two sections of one name")
        << QByteArray("[s]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n") << u"s"_qs << u"b"_qs << u"def"_qs;
    QTest::newRow("first of two keys of one name")
        << QByteArray("[s]\r\na=1\r\nA=2\r\n") << u"s"_qs << u"a"_qs << u"1"_qs;
    // The empty section name must not stand for the lines above the first header.
    QTest::newRow("entry before the first header belongs nowhere")
        << QByteArray("k=1\r\n[s]\r\n") << u""_qs << u"k"_qs << u"def"_qs;
    QTest::newRow("comment is no entry")
        << QByteArray("[s]\r\n ;k=1\r\nk=2\r\n") << u"s"_qs << u"k"_qs << u"2"_qs;
    QTest::newRow("line without equals sign is no entry")
        << QByteArray("[s]\r\nk\r\nk=2\r\n") << u"s"_qs << u"k"_qs << u"2"_qs;
    // The next three rows pin one rule from three sides: "[b" opens no section b, leaves the lines
    // after it in [a], and even with an equals sign is no key.
    QTest::newRow("line without closing bracket is no header")
        << QByteArray("[a]\r\n[b\r\nk=1\r\n") << u"b"_qs << u"k"_qs << u"def"_qs;
    QTest::newRow("entries after a line without closing bracket stay in the section above")
        << QByteArray("[a]\r\n[b\r\nk=1\r\n") << u"a"_qs << u"k"_qs << u"1"_qs;
    QTest::newRow("line without closing bracket is no entry")
        << QByteArray("[a]\r\n[b=1\r\n") << u"a"_qs << u"[b"_qs << u"def"_qs;
    // A header needs its bracket as the first non-blank character. Neither "k=[t]" nor " =[u]" has
    // that, so j still belongs to [s].
    QTest::newRow("bracket inside a line is no header")
        << QByteArray("[s]\r\nk=[t]\r\n =[u]\r\nj=1\r\n") << u"s"_qs << u"j"_qs << u"1"_qs;
    // ゼ is 83 5B, and 5B alone is the opening bracket. Taken for a header, that line would cut k
    // off from [s].
    QTest::newRow("trail byte bracket at a line start is no header")
        << cp932(u"[s]\r\nゼロ=1\r\nk=2\r\n"_qs) << u"s"_qs << u"k"_qs << u"2"_qs;
    QTest::newRow("bare LF line ends") << QByteArray("[a]\nk=1\n[b]\nk=2\n") << u"b"_qs << u"k"_qs << u"2"_qs;
    // Here the last line has no line end at all, and its value must still be read.
    QTest::newRow("bare CR line ends") << QByteArray("[a]\rk=1\r[b]\rk=2") << u"b"_qs << u"k"_qs << u"2"_qs;
    QTest::newRow("japanese section and value")
        << cp932(u"[やまだ]\r\n名前=山田　太郎\r\n"_qs) << u"やまだ"_qs << u"名前"_qs << u"山田　太郎"_qs;

    // ア is 83 41 and ヂ is 83 61: only a byte-wise fold would take their second bytes for A and a.
    const QByteArray pair = cp932(u"[アアアア]\r\nTOTAL_HIT=1\r\n[ヂヂヂヂ]\r\nTOTAL_HIT=2\r\n"_qs);
    QTest::newRow("trail bytes A and a stay apart, first")
        << pair << u"アアアア"_qs << u"TOTAL_HIT"_qs << u"1"_qs;
    QTest::newRow("trail bytes A and a stay apart, second")
        << pair << u"ヂヂヂヂ"_qs << u"TOTAL_HIT"_qs << u"2"_qs;
    // Only ヂヂヂヂ is in the file. A fold that turned its 61 bytes into 41 would find it under アアアア
    // and return 2.
    QTest::newRow("trail byte A is no letter")
        << cp932(u"[ヂヂヂヂ]\r\nTOTAL_HIT=2\r\n"_qs) << u"アアアア"_qs << u"TOTAL_HIT"_qs << u"def"_qs;
    // ゾ is 83 5D: its second byte must not end the header.
    QTest::newRow("trail byte bracket does not end the header")
        << cp932(u"[ゾウ]\r\nk=1\r\n[ゾ]\r\nk=2\r\n"_qs) << u"ゾウ"_qs << u"k"_qs << u"1"_qs;
    QTest::newRow("trail byte bracket, short name")
        << cp932(u"[ゾウ]\r\nk=1\r\n[ゾ]\r\nk=2\r\n"_qs) << u"ゾ"_qs << u"k"_qs << u"2"_qs;
    // Case is ignored for ASCII letters only here: full-width ＡＢＣＤ and ａｂｃｄ stay two names.
    QTest::newRow("full-width letters are not folded")
        << cp932(u"[ＡＢＣＤ]\r\nk=1\r\n"_qs) << u"ａｂｃｄ"_qs << u"k"_qs << u"def"_qs;
    QTest::newRow("half-width katakana name")
        << cp932(u"[ｷﾊﾞﾘﾝ]\r\nk=1\r\n"_qs) << u"ｷﾊﾞﾘﾝ"_qs << u"k"_qs << u"1"_qs;

    // The limit counts characters, not bytes: 254 of these take 508 bytes in code page 932, and a
    // cut by bytes would keep 127.
    QTest::newRow("value cut to 254 characters") << cp932(u"[s]\r\nk="_qs + QString(300, u'漢') + u"\r\n"_qs)
                                                 << u"s"_qs << u"k"_qs << QString(254, u'漢');
    // Sits exactly on the limit, so a cut one character too early would show here.
    QTest::newRow("value of 254 characters whole") << QByteArray("[s]\r\nk=" + QByteArray(254, 'x') + "\r\n")
                                                   << u"s"_qs << u"k"_qs << QString(254, u'x');
    QTest::newRow("invalid bytes elsewhere do not disturb")
        << QByteArray("[\xff\x80\xa0]\r\n\xfd=\x85\r\n[s]\r\nk=1\r\n") << u"s"_qs << u"k"_qs << u"1"_qs;
    // QByteArrayLiteral takes the length from the literal. Building from a plain char pointer
    // would stop at the NUL and lose section [t].
    QTest::newRow("NUL bytes are ordinary bytes")
        << QByteArrayLiteral("[s]\r\nk=a\0b\r\n[t]\r\nk=2\r\n") << u"t"_qs << u"k"_qs << u"2"_qs;
    // 82 starts a double-byte character that never comes. It is read as one replacement character
    // and the "a" before it is kept.
    QTest::newRow("truncated double-byte character at the end")
        << QByteArray("[s]\r\nk=a\x82") << u"s"_qs << u"k"_qs << u"a\uFFFD"_qs;
    // The lead byte 83 must not swallow the carriage return as its second byte, or the line j=2
    // could be missed.
    QTest::newRow("lone lead byte before a line end")
        << QByteArray("[s]\r\nk=\x83\r\nj=2\r\n") << u"s"_qs << u"j"_qs << u"2"_qs;
    // A name that cannot be encoded matches nothing. Dropping the character instead would find
    // [abcd] and return 12.
    QTest::newRow("name code page 932 cannot hold")
        << user << u"abcd\U0001F600"_qs << u"TOTAL_HIT"_qs << u"def"_qs;
}

// Asks each row twice, directly and through a snapshot, so both ways of reading are held to the
// same rules.
void tst_SettingsStore::readSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeFile(m_path, file);
    const SettingsStore store(m_path);
    QCOMPARE(store.ReadSetting(section, key, u"def"_qs), expected);
    QCOMPARE(store.snapshot().ReadSetting(section, key, u"def"_qs), expected);
}

// A missing file is no error for reading: texts fall back to the given default and numbers to -1.
// The last check makes sure that asking did not create the file.
void tst_SettingsStore::missingFileGivesDefaults()
{
    const SettingsStore store(m_path);
    QCOMPARE(store.ReadSetting(u"KB_SYSTEM"_qs, u"NOW_USER"_qs, u"no"_qs), u"no"_qs);
    QCOMPARE(store.ReadUserNumber(u"abcd"_qs, u"TOTAL_HIT"_qs), -1);
    // A store built without a path must answer with the default as well.
    QCOMPARE(SettingsStore().ReadSetting(u"a"_qs, u"b"_qs, u"c"_qs), u"c"_qs);
    QVERIFY(!QFile::exists(m_path));
}

void tst_SettingsStore::writeSetting_data()
{
    // Keeps a missing file apart from an empty one, which "before" alone cannot do, since both are
    // empty there.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("creates the file")
        << false << QByteArray() << Writes{w(u"s"_qs, u"k"_qs, u"v"_qs)} << QByteArray("[s]\r\nk=v\r\n");
    QTest::newRow("empty file gets the section")
        << true << QByteArray() << Writes{w(u"s"_qs, u"k"_qs, u"v"_qs)} << QByteArray("[s]\r\nk=v\r\n");
    // The write spells the names S and K, yet the file keeps [s] and k. The line also keeps its
    // bare LF although its neighbours end in CRLF.
    QTest::newRow("replaces in place, keeps its line end")
        << true << QByteArray("; mine\r\n[s]\r\na=1\nk=old\nb=2\r\n\r\n[t]\r\nk=3\r\n")
        << Writes{w(u"S"_qs, u"K"_qs, u"new"_qs)}
        << QByteArray("; mine\r\n[s]\r\na=1\nk=new\nb=2\r\n\r\n[t]\r\nk=3\r\n");
    // Only the 5 itself is exchanged. The indent, the key's spelling, the blanks at the equals
    // sign and the blank after the value stay.
    QTest::newRow("replaces only the value, the key as the file spells it")
        << true << QByteArray("[abcd]\r\n  Total_Hit = 5 \r\n")
        << Writes{w(u"abcd"_qs, u"TOTAL_HIT"_qs, u"6"_qs)} << QByteArray("[abcd]\r\n  Total_Hit = 6 \r\n");
    QTest::newRow("an empty value replaced")
        << true << QByteArray("[s]\r\nk=\r\n") << Writes{w(u"s"_qs, u"k"_qs, u"1"_qs)}
        << QByteArray("[s]\r\nk=1\r\n");
    QTest::newRow("a value emptied") << true << QByteArray("[s]\r\nk=1\r\n")
                                     << Writes{w(u"s"_qs, u"k"_qs, QString())} << QByteArray("[s]\r\nk=\r\n");
    // "[b" is not a header, so the write finds no section b and adds a real [b] at the end.
    QTest::newRow("a line without closing bracket is no section of that name")
        << true << QByteArray("[a]\r\nk=1\r\n[b\r\n") << Writes{w(u"b"_qs, u"j"_qs, u"2"_qs)}
        << QByteArray("[a]\r\nk=1\r\n[b\r\n[b]\r\nj=2\r\n");
    // "[b" does not end [a], so j=2 is still an entry of [a] and is replaced where it stands.
    QTest::newRow("a line without closing bracket stays in the section above")
        << true << QByteArray("[a]\r\nk=1\r\n[b\r\nj=2\r\n[c]\r\n") << Writes{w(u"a"_qs, u"j"_qs, u"3"_qs)}
        << QByteArray("[a]\r\nk=1\r\n[b\r\nj=3\r\n[c]\r\n");
    // A comment counts as a non-blank line and one of only blanks does not. The new key goes below
    // "; note", and the gap before [t] is preserved.
    QTest::newRow("new key after the last non-blank line")
        << true << QByteArray("[s]\r\na=1\r\n; note\r\n\r\n  \r\n[t]\r\n")
        << Writes{w(u"s"_qs, u"b"_qs, u"2"_qs)}
        << QByteArray("[s]\r\na=1\r\n; note\r\nb=2\r\n\r\n  \r\n[t]\r\n");
    QTest::newRow("new key in a section of only its header")
        << true << QByteArray("[s]\r\n\r\n[t]\r\n") << Writes{w(u"s"_qs, u"b"_qs, u"2"_qs)}
        << QByteArray("[s]\r\nb=2\r\n\r\n[t]\r\n");
    // The line end missing after a=1 is added first. Without it the file would read "a=1b=2".
    QTest::newRow("new key after a last line without line end")
        << true << QByteArray("[s]\r\na=1") << Writes{w(u"s"_qs, u"b"_qs, u"2"_qs)}
        << QByteArray("[s]\r\na=1\r\nb=2\r\n");
    QTest::newRow("new key after a header without line end")
        << true << QByteArray("[s]") << Writes{w(u"s"_qs, u"b"_qs, u"2"_qs)} << QByteArray("[s]\r\nb=2\r\n");
    QTest::newRow("new section after a last line without line end")
        << true << QByteArray("[s]\r\na=1") << Writes{w(u"t"_qs, u"b"_qs, u"2"_qs)}
        << QByteArray("[s]\r\na=1\r\n[t]\r\nb=2\r\n");
    // New lines end in CRLF even in a file of bare LFs, and the old line ends are not converted.
    QTest::newRow("new section after a bare LF keeps it")
        << true << QByteArray("[s]\na=1\n") << Writes{w(u"t"_qs, u"b"_qs, u"2"_qs)}
        << QByteArray("[s]\na=1\n[t]\r\nb=2\r\n");
    // Replacing a value adds no line end, unlike adding a line after it.
    QTest::newRow("replaces a last line without line end")
        << true << QByteArray("[s]\r\na=1") << Writes{w(u"s"_qs, u"a"_qs, u"2"_qs)}
        << QByteArray("[s]\r\na=2");
    QTest::newRow("names are written without their blanks")
        << true << QByteArray() << Writes{w(u"  abcd "_qs, u" TOTAL_HIT\t"_qs, u"0"_qs)}
        << QByteArray("[abcd]\r\nTOTAL_HIT=0\r\n");
    QTest::newRow("trailing blanks find the section")
        << true << QByteArray("[abcd]\r\nTOTAL_HIT=5\r\n")
        << Writes{w(u"abcd  "_qs, u"TOTAL_HIT"_qs, u"6"_qs)} << QByteArray("[abcd]\r\nTOTAL_HIT=6\r\n");
    QTest::newRow("blank inside a name is another section")
        << true << QByteArray("[SCORE30:abcd]\r\n1REC=a\r\n")
        << Writes{w(u"SCORE30: abcd"_qs, u"1REC"_qs, u"b"_qs)}
        << QByteArray("[SCORE30:abcd]\r\n1REC=a\r\n[SCORE30: abcd]\r\n1REC=b\r\n");
    // Reading looks only into the first [s], so the write must go there too. Changing b=2 under
    // [S] would leave a value that no read finds.
    QTest::newRow("only the first of two sections of one name")
        << true << QByteArray("[s]\r\na=1\r\n[S]\r\nb=2\r\n") << Writes{w(u"s"_qs, u"b"_qs, u"3"_qs)}
        << QByteArray("[s]\r\na=1\r\nb=3\r\n[S]\r\nb=2\r\n");
    // ";k=1" is no entry, so k counts as missing and is added below the comment.
    QTest::newRow("commented key is not replaced")
        << true << QByteArray("[s]\r\n;k=1\r\n") << Writes{w(u"s"_qs, u"k"_qs, u"2"_qs)}
        << QByteArray("[s]\r\n;k=1\r\nk=2\r\n");
    // Bytes that are no valid text must come through as they were, so old lines cannot be decoded
    // and encoded again. The literal form is needed for the NUL.
    QTest::newRow("invalid bytes and NULs kept")
        << true << QByteArrayLiteral("\xff\x00garbage\r\n[\x85\x40]\r\n\x82=\x81\r\n[s]\r\nk=1\r\n")
        << Writes{w(u"s"_qs, u"k"_qs, u"2"_qs), w(u"u"_qs, u"k"_qs, u"3"_qs)}
        << QByteArrayLiteral("\xff\x00garbage\r\n[\x85\x40]\r\n\x82=\x81\r\n[s]\r\nk=2\r\n[u]\r\nk=3\r\n");
    // ゾ ends in the byte of a closing bracket. ゾウ must be found whole, and ゾ must become a section
    // of its own.
    QTest::newRow("japanese names and values in code page 932")
        << true << cp932(u"[ゾウ]\r\n名前=ぞう\r\n"_qs)
        << Writes{w(u"ゾウ"_qs, u"名前"_qs, u"象"_qs), w(u"ゾ"_qs, u"名前"_qs, u"ぞ"_qs)}
        << cp932(u"[ゾウ]\r\n名前=象\r\n[ゾ]\r\n名前=ぞ\r\n"_qs);
    QTest::newRow("trail bytes A and a write separate sections")
        << true << cp932(u"[アアアア]\r\nTOTAL_HIT=1\r\n"_qs)
        << Writes{w(u"ヂヂヂヂ"_qs, u"TOTAL_HIT"_qs, u"2"_qs)}
        << cp932(u"[アアアア]\r\nTOTAL_HIT=1\r\n[ヂヂヂヂ]\r\nTOTAL_HIT=2\r\n"_qs);
    // S and K mean the same entry as s and k, so 1 becomes 2 in place. The later j joins [s],
    // although [t] was added in between.
    QTest::newRow("a later write of the batch replaces an earlier one")
        << true << QByteArray()
        << Writes{w(u"s"_qs, u"k"_qs, u"1"_qs), w(u"t"_qs, u"k"_qs, u"x"_qs), w(u"S"_qs, u"K"_qs, u"2"_qs),
                  w(u"s"_qs, u"j"_qs, u"3"_qs)}
        << QByteArray("[s]\r\nk=2\r\nj=3\r\n[t]\r\nk=x\r\n");
}

// Writes all the changes of a row in one call and compares the whole file, so a change to any
// other byte fails too.
void tst_SettingsStore::writeSetting()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(Writes, writes);
    QFETCH(QByteArray, after);
    if (exists)
        writeFile(m_path, before);
    SettingsStore store(m_path);
    QCOMPARE(store.WriteSettings(writes), WriteResult::Written);
    QCOMPARE(readFile(m_path), after);
    QCOMPARE(strayFiles(m_dir->path()), QStringList());
    // Every write is seen by the next read.
    const SettingWrite& last = writes.last();
    // Reads strip outer blanks and cut long values, so the last write of a row needs a value that
    // both leave alone.
    QCOMPARE(store.ReadSetting(last.section, last.key, u"def"_qs), last.value);
}

void tst_SettingsStore::storedValuesLeaveTheFileUntouched_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::newRow("the value already there") << Writes{w(u"s"_qs, u"k"_qs, u"1"_qs)};
    QTest::newRow("names spelled otherwise") << Writes{w(u" S "_qs, u"K"_qs, u"1"_qs)};
    // What counts is the text after the whole batch: k goes from 1 to 2 and back, so there is
    // nothing to store.
    QTest::newRow("changed and changed back in one batch")
        << Writes{w(u"s"_qs, u"k"_qs, u"2"_qs), w(u"s"_qs, u"k"_qs, u"1"_qs)};
    // The null string written to j equals the empty value already stored after "j=".
    QTest::newRow("several values already there")
        << Writes{w(u"s"_qs, u"k"_qs, u"1"_qs), w(u"t"_qs, u"j"_qs, QString())};
}

// A write that changes nothing has to report success without touching the file. That is shown from
// several sides: the mode forbids a replacement, and the inode, the bytes and the folder stay the
// same.
void tst_SettingsStore::storedValuesLeaveTheFileUntouched()
{
    QFETCH(Writes, writes);
    const QByteArray before("[s]\r\nk=1\r\n[t]\r\nj=\r\n");
    writeFile(m_path, before);
    // Read-only, so that a replacement would fail: Written says nothing was replaced.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The word struct is needed because stat is also the name of the function called below.
    struct stat was
    {
    };
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &was), 0);

    SettingsStore store(m_path);
    QCOMPARE(store.WriteSettings(writes), WriteResult::Written);

    struct stat now
    {
    };
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &now), 0);
    // A copy renamed over the file would carry another inode number, even if its bytes were equal.
    QCOMPARE(now.st_ino, was.st_ino);
    QCOMPARE(readFile(m_path), before);
    QCOMPARE(strayFiles(m_dir->path()), QStringList());
}

void tst_SettingsStore::batchEqualsSingleWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Writes>("writes");

    // Mixes new sections, names in other case and a key written twice. From an empty file it
    // should give [a] with x=4 and y=2, [new] with k=2 and l=3, [b] with z=3, then [other] with
    // m=5.
    const Writes mixed{w(u"a"_qs, u"x"_qs, u"1"_qs), w(u"new"_qs, u"k"_qs, u"1"_qs),
                       w(u"A"_qs, u"y"_qs, u"2"_qs), w(u"NEW"_qs, u"k"_qs, u"2"_qs),
                       w(u"b"_qs, u"z"_qs, u"3"_qs), w(u"new"_qs, u"l"_qs, u"3"_qs),
                       w(u"a"_qs, u"x"_qs, u"4"_qs), w(u"other"_qs, u"m"_qs, u"5"_qs)};
    QTest::newRow("empty file") << QByteArray() << mixed;
    QTest::newRow("sections with blank tails") << QByteArray("[a]\r\nx=0\r\n\r\n[b]\r\n\r\n") << mixed;
    // z=0 lacks a line end, and [a] is added after it before z is replaced. The batch has to add
    // that line end at the same point as single writes do.
    QTest::newRow("no line end at the end") << QByteArray("[b]\r\nz=0") << mixed;
    QTest::newRow("header last without line end") << QByteArray("[x]\r\n[a]") << mixed;
    // x must be added below q=1 in the first section, while x=9 under [A] stays as it is.
    QTest::newRow("duplicate sections and bare LFs") << QByteArray("[a]\nq=1\n[A]\nx=9\n[b]\n") << mixed;
    // Blanks around a value stay in the line, so the next value of a write one by one goes beside them.
    const Writes blanksFirst{w(u"s"_qs, u"NOTE"_qs, u" \tfirst"_qs), w(u"s"_qs, u"NOTE"_qs, u"second"_qs)};
    // The first write leaves "NOTE= \tfirst". The second replaces only "first", which gives "NOTE=
    // \tsecond", and the batch must not lose the blank and the tab.
    QTest::newRow("a new value with leading blanks, then another") << QByteArray() << blanksFirst;
    QTest::newRow("an old value replaced by one with leading blanks, then another")
        << QByteArray("[s]\r\nNOTE = old \r\n") << blanksFirst;
    // A value of only blanks leaves no text to mark where the value sits, so the batch must choose
    // the same place as a write that reads the line afresh.
    QTest::newRow("blanks only, then a value")
        << QByteArray("[s]\r\nNOTE = old \r\n")
        << Writes{w(u"s"_qs, u"NOTE"_qs, u"  "_qs), w(u"s"_qs, u"NOTE"_qs, u"x "_qs),
                  w(u"s"_qs, u"NOTE"_qs, u" x"_qs)};
    QTest::newRow("blanks after a value, then the value again, then another")
        << QByteArray()
        << Writes{w(u"s"_qs, u"k"_qs, u"a\t "_qs), w(u"s"_qs, u"k"_qs, u" a"_qs),
                  w(u"s"_qs, u"k"_qs, u"b"_qs)};
}

// Takes the result of single writes as the expected one for the batch. It proves only that the two
// agree; the exact bytes are fixed by the rows of writeSetting().
void tst_SettingsStore::batchEqualsSingleWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(Writes, writes);
    SettingsStore store(m_path);

    writeFile(m_path, before);
    for (const SettingWrite& write : writes)
        QCOMPARE(store.WriteSetting(write.section, write.key, write.value), WriteResult::Written);
    // Has to be taken before the file is reset below, since both runs use the same path and the
    // same store.
    const QByteArray oneByOne = readFile(m_path);

    writeFile(m_path, before);
    QCOMPARE(store.WriteSettings(writes), WriteResult::Written);
    QCOMPARE(readFile(m_path), oneByOne);
}

// Fixes the first contents of a new file, including the order of the sections. NAME is there but
// empty, so reading it gives an empty text and not the default.
void tst_SettingsStore::seedSettingsFile()
{
    SettingsStore store(m_path);
    QCOMPARE(store.SeedSettingsFile(), WriteResult::Written);
    QCOMPARE(readFile(m_path),
             QByteArray("[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n"));
    QCOMPARE(store.ReadSetting(u"ENTRY_NAME"_qs, u"NAME"_qs, u"def"_qs), QString());
}

// The rules are those of a lenient parse: skip blanks, take a sign and the ASCII digits, stop at
// the first other character. No digits gives 0, and a number outside int is moved to the nearest
// end of its range.
void tst_SettingsStore::userNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << u"1234"_qs << 1234;
    QTest::newRow("minus one") << u"-1"_qs << -1;
    QTest::newRow("plus sign") << u"+7"_qs << 7;
    QTest::newRow("blanks before") << u" \t42"_qs << 42;
    QTest::newRow("leading number of a longer text") << u"12abc"_qs << 12;
    QTest::newRow("fraction is cut") << u"3.9"_qs << 3;
    QTest::newRow("no number") << u"abc"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("sign alone") << u"-"_qs << 0;
    // Unicode calls these characters digits, so a test by character class would wrongly read 12.
    QTest::newRow("full-width digits are no number") << u"１２"_qs << 0;
    QTest::newRow("largest") << u"2147483647"_qs << 2147483647;
    // 2147483648 alone does not fit an int, so the constant is written as long long, negated and
    // then cast.
    QTest::newRow("smallest") << u"-2147483648"_qs << int(-2147483648LL);
    // One above the largest int, where a plain conversion could wrap round to a negative number.
    QTest::newRow("too large is clamped") << u"2147483648"_qs << 2147483647;
    // Has more digits than any 64-bit number, so parsing into a wider type and clamping afterwards
    // is not enough.
    QTest::newRow("far too large is clamped") << u"99999999999999999999999"_qs << 2147483647;
    QTest::newRow("too small is clamped") << u"-99999999999999999999999"_qs << int(-2147483648LL);
}

void tst_SettingsStore::userNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The leading colons reach the free function. Without them the name would mean this test slot.
    QCOMPARE(::userNumber(text), expected);
}

// Keeps two answers apart: -1 says that the section or the key is missing, and 0 that the key is
// there but holds 0 or no number.
void tst_SettingsStore::readUserNumber()
{
    writeFile(m_path, "[abcd]\r\nTOTAL_HIT=0\r\nTOTAL_USE=x\r\n[empty]\r\n");
    const SettingsStore store(m_path);
    QCOMPARE(store.ReadUserNumber(u"ABCD"_qs, u"TOTAL_HIT"_qs), 0);
    QCOMPARE(store.ReadUserNumber(u"abcd"_qs, u"TOTAL_USE"_qs), 0);
    QCOMPARE(store.ReadUserNumber(u"empty"_qs, u"TOTAL_HIT"_qs), -1);
    QCOMPARE(store.ReadUserNumber(u"nobody"_qs, u"TOTAL_HIT"_qs), -1);
}

void tst_SettingsStore::failedWriteLeavesFile_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<bool>("readOnly");
    // A write that would succeed alone comes first in each row. If a batch were applied up to its
    // bad entry, k=2 would be left in the file.
    const SettingWrite good = w(u"s"_qs, u"k"_qs, u"2"_qs);
    QTest::newRow("read-only file") << Writes{good} << true;
    QTest::newRow("value code page 932 cannot hold") << Writes{good, w(u"s"_qs, u"j"_qs, u"ü"_qs)} << false;
    QTest::newRow("section code page 932 cannot hold")
        << Writes{good, w(u"한국"_qs, u"j"_qs, u"1"_qs)} << false;
    QTest::newRow("key code page 932 cannot hold")
        << Writes{good, w(u"s"_qs, u"\U0001F600"_qs, u"1"_qs)} << false;
    // The header would read [ab]cd], which closes after "ab" and names another section.
    QTest::newRow("bracket in a section name") << Writes{good, w(u"ab]cd"_qs, u"k"_qs, u"1"_qs)} << false;
    QTest::newRow("line end in a section name") << Writes{good, w(u"ab\ncd"_qs, u"k"_qs, u"1"_qs)} << false;
    // A bare CR ends a line, so this value would put a header [x] into the file.
    QTest::newRow("line end in a value") << Writes{good, w(u"s"_qs, u"k"_qs, u"1\r[x]"_qs)} << false;
    // Read back, the line a=b=1 would be key "a" with the value "b=1".
    QTest::newRow("equals sign in a key") << Writes{good, w(u"s"_qs, u"a=b"_qs, u"1"_qs)} << false;
    // The leading blank is dropped when names are compared, so the key really starts with the
    // bracket.
    QTest::newRow("key that reads as a header") << Writes{good, w(u"s"_qs, u" [x"_qs, u"1"_qs)} << false;
    QTest::newRow("key that reads as a comment") << Writes{good, w(u"s"_qs, u";x"_qs, u"1"_qs)} << false;
}

// A batch is all or nothing: after a refusal the old bytes are there and no temporary copy is
// left.
void tst_SettingsStore::failedWriteLeavesFile()
{
    QFETCH(Writes, writes);
    QFETCH(bool, readOnly);
    const QByteArray before("[s]\r\nk=1\r\n");
    writeFile(m_path, before);
    if (readOnly)
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    SettingsStore store(m_path);
    QCOMPARE(store.WriteSettings(writes), WriteResult::Failed);
    QCOMPARE(readFile(m_path), before);
    QCOMPARE(strayFiles(m_dir->path()), QStringList());
}

void tst_SettingsStore::failedWriteLeavesNoFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder does not exist") << u"missing/kibarin.ini"_qs;
    QTest::newRow("a folder where the file should be") << u"folder"_qs;
    QTest::newRow("a file where the folder should be") << u"plain/kibarin.ini"_qs;
}

// Each row gets both the folder and the plain file, and its path then runs into one of them or
// into a folder that is missing. Writing, seeding and reading are all tried, and neither obstacle
// may be changed.
void tst_SettingsStore::failedWriteLeavesNoFile()
{
    QFETCH(QString, relativePath);
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_qs));
    writeFile(m_dir->filePath(u"plain"_qs), "x");
    const QString path = m_dir->filePath(relativePath);
    SettingsStore store(path);
    QCOMPARE(store.WriteSetting(u"s"_qs, u"k"_qs, u"v"_qs), WriteResult::Failed);
    QCOMPARE(store.SeedSettingsFile(), WriteResult::Failed);
    QCOMPARE(store.ReadSetting(u"s"_qs, u"k"_qs, u"def"_qs), u"def"_qs);
    QCOMPARE(readFile(m_dir->filePath(u"plain"_qs)), QByteArray("x"));
    QVERIFY(QDir(m_dir->filePath(u"folder"_qs)).isEmpty());
}

// The file is 4105 bytes long and the copy with the new key would be longer, so a limit of 1024
// stops it part way. The failure must leave the original whole and remove the copy.
void tst_SettingsStore::writeFailsWhenDiskRefusesBytes()
{
    // A file size limit stands in for a full disk: the temporary copy cannot be written whole.
    const QByteArray before = "[s]\r\nk=" + QByteArray(4096, 'a') + "\r\n";
    writeFile(m_path, before);
    SettingsStore store(m_path);

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write call fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again below.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are restored. A failing
    // QCOMPARE returns at once and would leave the limit on for the following tests.
    const FileProblem problem = store.apply({w(u"s"_qs, u"j"_qs, u"2"_qs)});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(problem.kind, FileProblem::Kind::WriteFailed);
    QCOMPARE(problem.systemError, EFBIG);
    QCOMPARE(readFile(m_path), before);
    QCOMPARE(strayFiles(m_dir->path()), QStringList());
}

// A store that replaces its file could turn the link into a plain file or give the new one default
// modes. Both the link and the 0640 of its target must survive.
void tst_SettingsStore::writeKeepsPermissionsAndLinks()
{
    const QString target = m_dir->filePath(u"real.ini"_qs);
    writeFile(target, "[s]\r\nk=1\r\n");
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, m_path));

    SettingsStore store(m_path);
    QCOMPARE(store.WriteSetting(u"s"_qs, u"k"_qs, u"2"_qs), WriteResult::Written);
    QVERIFY(QFileInfo(m_path).isSymLink());
    QCOMPARE(readFile(target), QByteArray("[s]\r\nk=2\r\n"));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so the mode has
    // to come from the old file.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    // The target, the link and the writers' lock.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

// The two lines before the filler take 10 bytes, so the file is 65546 bytes long against a limit
// of 65536. Reads give the default, writes are refused, and both sizes are reported.
void tst_SettingsStore::oversizedFileIsNeitherReadNorWritten()
{
    // A small limit stands in for the real one, whose files a test cannot afford.
    constexpr qsizetype kLimit = 64 * 1024;
    SettingsStore store(m_path);
    store.setSizeLimit(kLimit);
    writeFile(m_path, "[s]\r\nk=1\r\n" + QByteArray(kLimit, ';'));
    QCOMPARE(store.ReadSetting(u"s"_qs, u"k"_qs, u"def"_qs), u"def"_qs);
    // Told without reading the file, as the start-up asks.
    QCOMPARE(store.fileProblem().kind, FileProblem::Kind::TooLarge);
    QCOMPARE(store.fileProblem().size, kLimit + 10);
    FileProblem problem = store.apply({w(u"s"_qs, u"k"_qs, u"2"_qs)});
    QCOMPARE(problem.kind, FileProblem::Kind::TooLarge);
    QCOMPARE(problem.limit, kLimit);
    QCOMPARE(problem.size, kLimit + 10);
    // Said in words the user can act on.
    QVERIFY2(problem.text().contains(u"kibarin.ini"_qs) && problem.text().contains(u"大きすぎます"_qs) &&
                 problem.text().contains(u"使わないユーザー"_qs),
             qPrintable(problem.text()));
    QCOMPARE(QFileInfo(m_path).size(), kLimit + 10);

    // A write that would carry the file past the limit fails as well.
    writeFile(m_path, "[s]\r\nk=" + QByteArray(kLimit - 20, 'x') + "\r\n");
    // The file is 7 + (limit - 20) + 2 bytes, so 11 below the limit. The line "new=1234567890"
    // with its CRLF adds 16 and would end 5 above it.
    problem = store.apply({w(u"s"_qs, u"new"_qs, u"1234567890"_qs)});
    QCOMPARE(problem.kind, FileProblem::Kind::TooLarge);
    QCOMPARE(QFileInfo(m_path).size(), kLimit - 11);
}

// Values can be read from such a file, but a write is refused, because lines in code page 932 do
// not belong among UTF-16 text. Snapshot and store both report the encoding although reading
// works.
void tst_SettingsStore::utf16FileIsReadButNeverWritten()
{
    // As an editor saves "as Unicode": a byte-order mark, then UTF-16 little-endian.
    const QString text = u"[KB_SYSTEM]\r\nNOW_USER=やまだ\r\n[やまだ]\r\nTOTAL_HIT=12\r\n"_qs;
    // The length is passed because each ASCII character has a zero byte in UTF-16. Two bytes are
    // counted for each unit of the string.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFile(m_path, utf16);
    SettingsStore store(m_path);
    QCOMPARE(store.ReadSetting(u"KB_SYSTEM"_qs, u"NOW_USER"_qs, u"def"_qs), u"やまだ"_qs);
    QCOMPARE(store.ReadUserNumber(u"やまだ"_qs, u"TOTAL_HIT"_qs), 12);
    QCOMPARE(store.snapshot().problem().kind, FileProblem::Kind::OtherEncoding);
    QCOMPARE(store.fileProblem().kind, FileProblem::Kind::OtherEncoding);

    const FileProblem problem = store.apply({w(u"やまだ"_qs, u"TOTAL_HIT"_qs, u"13"_qs)});
    QCOMPARE(problem.kind, FileProblem::Kind::OtherEncoding);
    QVERIFY2(problem.text().contains(u"UTF-16"_qs), qPrintable(problem.text()));
    QCOMPARE(readFile(m_path), utf16);
    QCOMPARE(strayFiles(m_dir->path()), QStringList());
}

// Finds the store's own descriptor through /proc/self/fd, so it needs Linux. The lock object has
// to live until the loop is done, or the descriptor could be closed before it is found.
void tst_SettingsStore::lockFileIsOpenForWriting()
{
    // On NFS an exclusive lock needs a descriptor open for writing; the system says how it is open.
    SettingsStore store(m_path);
    const SettingsStore::Lock lock = store.lock();
    QVERIFY(lock.held());
    // Equals none of the access modes, so the last check also fails when no descriptor of the lock
    // file is found.
    int accessMode = -1;
    // The links in /proc show the resolved path. The temporary folder may itself be reached
    // through a link, so the lock's path is resolved before comparing.
    const QByteArray lockFile = QFile::encodeName(QFileInfo(store.lockPath()).canonicalFilePath());
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        // readlink() adds no terminating NUL, which is why the size goes into the comparison. For
        // a number that is not open it returns -1, and the loop moves on.
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        if (size <= 0 || QByteArray(target, size) != lockFile)
            continue;
        const QByteArray info = readFile(u"/proc/self/fdinfo/"_qs + QString::number(fd));
        const qsizetype at = info.indexOf("flags:");
        QVERIFY(at >= 0);
        bool ok = false;
        // The kernel prints the flags in octal, hence base 8, and 6 is the length of "flags:". A
        // line of 0100002 gives 2 after the mask, which is O_RDWR.
        const int flags = info.mid(at + 6, info.indexOf('\n', at) - at - 6).trimmed().toInt(&ok, 8);
        QVERIFY(ok);
        accessMode = flags & O_ACCMODE;
    }
    QCOMPARE(accessMode, O_RDWR);
}

// Both rows stop the lock file from being opened, but the user has to do something different about
// each. An empty "named" means that the message should name the folder instead.
void tst_SettingsStore::lockFailureIsToldApart_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("a folder where the lock file should be")
        << false << int(FileProblem::Kind::Lock) << u"kibarin.lock"_qs;
    QTest::newRow("a folder that cannot be written")
        << true << int(FileProblem::Kind::FolderNotWritable) << QString();
}

void tst_SettingsStore::lockFailureIsToldApart()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(int, kind);
    QFETCH(QString, named);
    SettingsStore store(m_path);
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    else
        QVERIFY(QDir(m_dir->path()).mkdir(u"kibarin.lock"_qs));
    const FileProblem problem = store.apply({w(u"s"_qs, u"k"_qs, u"1"_qs)});
    // Restored before the checks, since a failing one returns at once and the temporary folder
    // could then not be cleaned up.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(int(problem.kind), kind);
    QVERIFY2(problem.text().contains(named.isEmpty() ? m_dir->path() : named), qPrintable(problem.text()));
    QVERIFY(!QFile::exists(m_path));
}

// The group bits to expect are 060, read and write, where the folder is shared by a group.
// Elsewhere they are 040, which is what umask 022 leaves of an ordinary new file.
void tst_SettingsStore::newFilesOfAGroupFolderAreTheGroups_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("groupBits");
    QTest::newRow("a class's folder, setgid and group-writable") << 02775 << 060;
    QTest::newRow("a group-writable folder") << 0775 << 060;
    QTest::newRow("the user's own folder: the umask's modes") << 0700 << 040;
    QTest::newRow("a folder others may read") << 0755 << 040;
    // Everyone's folders are nobody's group folder: /tmp and its like.
    QTest::newRow("a sticky world-writable folder (/tmp)") << 01777 << 040;
    QTest::newRow("a world-writable folder") << 0777 << 040;
    QTest::newRow("a sticky group-writable folder") << 01775 << 040;
}

void tst_SettingsStore::newFilesOfAGroupFolderAreTheGroups()
{
    QFETCH(int, folderMode);
    QFETCH(int, groupBits);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // chmod() is used because Qt's permission flags have no setgid or sticky bit.
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    // Fixes the umask, so that the 040 rows do not depend on the environment of the test run.
    const mode_t oldMask = ::umask(022);
    SettingsStore store(m_path);
    QCOMPARE(store.SeedSettingsFile(), WriteResult::Written);
    // A user's list gets appended to, not replaced; it is made the same way.
    QVERIFY(DurableFile::append(m_dir->filePath(u"kbr.dat"_qs), "abcd\r\n"));
    ::umask(oldMask);
    struct stat folderInfo
    {
    };
    QCOMPARE(::stat(folder.constData(), &folderInfo), 0);
    // The lock file is included because other members of the group must be able to open it for
    // writing too.
    for (const QString& name : {u"kibarin.ini"_qs, u"kibarin.lock"_qs, u"kbr.dat"_qs}) {
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(name)).constData(), &info), 0);
        // Keeps only the group's three bits; those of the owner and of others are not checked
        // here.
        QCOMPARE(int(info.st_mode & 070), groupBits);
        QCOMPARE(info.st_gid, folderInfo.st_gid);
    }
}

void tst_SettingsStore::garbageSurvivesAndNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("garbage");
    // The seed is fixed, so each run gets the same noise and a failure can be repeated.
    QRandomGenerator random(932);
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // Fills the buffer as 32-bit numbers, so its size must be a multiple of 4: 65536 bytes take
    // 16384 of them.
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << noise;
    QTest::newRow("NUL bytes only") << QByteArray(4096, '\0');
    QTest::newRow("one line of a megabyte") << QByteArray("[s]\r\nk=") + QByteArray(1024 * 1024, '\x88');
    QTest::newRow("lead bytes only") << QByteArray(10000, '\x81');
    QTest::newRow("unclosed headers") << QByteArray("[[[[\r\n[a\r\n[\r\n]\r\n=\r\n==\r\n");
    // い is 82 A2. Without its last byte the file ends in a lone lead byte, and there is no line
    // end either.
    QTest::newRow("truncated double-byte character at the end") << cp932(u"[あ]\r\nk=い"_qs).chopped(1);
}

// No row contains the section kibarin-test, so its number is missing at first and 5 after the
// write. The store must get that far with any bytes in front.
void tst_SettingsStore::garbageSurvivesAndNeverCrashes()
{
    QFETCH(QByteArray, garbage);
    writeFile(m_path, garbage);
    SettingsStore store(m_path);
    QVERIFY(store.ReadSetting(u"s"_qs, u"k"_qs, u"def"_qs).size() <= kSettingValueLimit);
    QCOMPARE(store.ReadUserNumber(u"kibarin-test"_qs, u"TOTAL_HIT"_qs), -1);

    QCOMPARE(store.WriteSetting(u"kibarin-test"_qs, u"TOTAL_HIT"_qs, u"5"_qs), WriteResult::Written);
    QCOMPARE(store.ReadUserNumber(u"kibarin-test"_qs, u"TOTAL_HIT"_qs), 5);
    // The new section is added at the end; every byte before it is the garbage, unchanged.
    const QByteArray after = readFile(m_path);
    QVERIFY(after.startsWith(garbage));
    // Start and end are checked apart because a line end may have to be added between them when
    // the garbage has none.
    QVERIFY(after.endsWith("[kibarin-test]\r\nTOTAL_HIT=5\r\n"));
}

// Supplies main() with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
