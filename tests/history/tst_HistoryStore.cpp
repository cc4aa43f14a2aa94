/*
 * Exercises a run history kept in an SQLite file, together with the journal where runs wait when
 * that file cannot be written, against real files in temporary folders. Each test builds records
 * with one helper, hands them to a store and reads them back through the store, a second store, a
 * separate SQL connection or the raw bytes on disk. Obstacles are made for real: another
 * connection's lock, permission bits, a full file system, damaged bytes. A store refers to its
 * folder's state, so the folder is declared first and outlives it. Expected warnings are announced
 * just before the call that logs them.
 */
#include "history/HistoryStore.h"
#include "history/HistoryLock.h"
#include "history/PendingJournal.h"

#include "app/AppState.h"
#include "support/CoreSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QUuid>

namespace {

// Derives a whole record from a few arguments, so that a test can rebuild the expected record from
// a score alone. The uid is left empty, which makes the store give the run one as it keeps it.
// Tests that need the same run twice, or that write journal lines themselves, set a uid first.
RunRecord run(const QString& user, int drill, int course, int timeMode, RunEnding ending, int score)
{
    RunRecord r;
    r.user = user;
    r.drill = static_cast<Drill>(drill);
    r.course = course;
    r.timeMode = timeMode;
    r.ending = ending;
    // The score doubles as minutes after eight o'clock, so runs with different scores start at
    // different times: 40 gives 08:40 and 70 gives 09:10. Start order therefore follows the score
    // and not the order of recording, which lets tests tell the two orders apart.
    r.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(score * 60);
    r.seconds = timeMode == 0 ? 30 : 60;
    // The hits stand two above the score to balance the two misses, so a score of 44 comes with 46
    // hits. The store checks figures against each other and against ranges, so a change here can
    // turn a valid record into a refused one.
    r.hits = score + 2;
    r.misses = 2;
    r.score = score;
    // Key 26 is counted twice, once as a miss, and key 47 once, as a miss. Each record thus
    // carries 2 targets and 1 miss for key 26 and 1 miss for key 47; the sums expected of several
    // runs below are multiples of these.
    r.keys.count(26, false);
    r.keys.count(26, true);
    r.keys.count(47, true);
    return r;
}

// A data folder of its own with a history in it.
struct Folder
{
    // The trailing slash is needed: file names are appended to DataDir directly, here and in the
    // tests, so without it the history would land beside the temporary folder instead of inside
    // it.
    Folder() { state.DataDir = dir.path() + u'/'; }
    QString file() const { return state.DataDir + HistoryStore::kFileName; }
    QStringList setAside() const
    {
        // The pattern also matches a log or shared memory file renamed along with the history, as
        // in ".damaged-x-wal". A test that expects exactly one entry therefore also expects that
        // no such companion was left.
        return QDir(dir.path())
            .entryList({HistoryStore::kFileName + QStringLiteral(".damaged-*")}, QDir::Files);
    }

    // Declared before the state and so destroyed after it; the folder and what is in it are
    // removed when this member goes. A store on the folder has to be gone by then, which declaring
    // it after the Folder ensures.
    QTemporaryDir dir;
    AppState state;
};

// A data folder that a group shares, under the usual umask (022) while it lives: what the history
// makes there is the group's only if it makes it so.
struct GroupFolder : Folder
{
    // The permissions are set through QFile first, since the umask affects only files made later.
    // With 022 in force a file created as 0666 comes out as 0644, without group write, so a
    // group-writable file in this folder shows that its mode was set on purpose.
    GroupFolder()
        : shared(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::WriteGroup |
                                                       QFile::ExeGroup)),
          before(::umask(022))
    {}
    // The umask belongs to the whole process, so it has to be put back or the tests that run
    // afterwards would create their files under it. This is also why the type cannot be copied: a
    // second object would restore it a second time.
    ~GroupFolder() { ::umask(before); }
    Q_DISABLE_COPY_MOVE(GroupFolder)

    const bool shared;
    // Holds what umask() returned, the mask that was in force before. The result of the chmod sits
    // in the member above it, because a constructor cannot use QVERIFY to leave the test; each
    // test on a GroupFolder checks that member first.
    const mode_t before;
};

// Runs SQL on the file through a connection of its own, as another program would.
void execOn(const QString& file, const QStringList& statements)
{
    {
        // The connection and its query live in an inner block so that both are destroyed before
        // removeDatabase() is called. Qt warns that a connection is still in use when a handle to
        // it is left, and the name could then not be reused cleanly by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString& statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name, which then runs once per row. Each test makes its own
// folder, so none depends on what another left. A failed check returns from the slot at once, so
// clean-up that must happen sits in destructors or scope guards.
class tst_HistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAreReadBackByUserAndCourse();
    void levelsPassedAreKeptOnceWithTheirRuns();
    void usersMatchAsTheSettingsFileMatchesThem_data();
    void usersMatchAsTheSettingsFileMatchesThem();
    void keyCountsSurviveTheirStoredForm();
    void keyTimesTravelWithTheRun();
    void fileIsThisProgramsWriteAheadLogDatabase();
    void nothingIsKeptWithoutADataFolder();
    void aFileThatIsNoHistoryIsSetAsideAndANewOneStarted_data();
    void aFileThatIsNoHistoryIsSetAsideAndANewOneStarted();
    void aNewerHistoryIsLeftAlone();
    void aFolderThatCannotBeWrittenIsNotedOnce();
    void erasingAUserLeavesNothingOfTheirRuns();
    void aRunKeepsItsUidListInputWayAndClass();
    void aRunHandedOverTwiceIsKeptOnce();
    void usersAreToldApartByClass();
    void classRunsAreReadByClassAndDay_data();
    void classRunsAreReadByClassAndDay();
    void aFirstVersionHistoryIsBroughtUpToDate();
    void aRunThatCannotBeWrittenWaitsAndIsKeptOnce_data();
    void aRunThatCannotBeWrittenWaitsAndIsKeptOnce();
    void aRunWithNowhereToWaitSaysSo();
    void aLineCutShortByACrashIsDropped();
    void damagedAndImpossibleLinesAreKeptAsideAndCounted_data();
    void damagedAndImpossibleLinesAreKeptAsideAndCounted();
    void anImpossibleRunIsNeverStored();
    void aCopyFollowsTheFileAtThePath();
    void erasingTakesTheUsersWaitingRunsToo();
    void anEraseWhileAnotherCopyReadsSaysSo();
    void aFullDiskIsNamedAsTheCause();
    void newFilesInAGroupFolderAreTheGroups();
    void sharingTheLogKeepsTheConnectionsLocks();
    void filesMadeInAReadOnlySpellAreTheGroupsToo();
};

void tst_HistoryStore::runsAreReadBackByUserAndCourse()
{
    Folder folder;
    HistoryStore history(folder.state);
    const QString user = QStringLiteral("山田太郎");
    // Seven runs that differ by one property at a time from the Position, course 3, 30 second
    // series: one ended by EXIT, one has another time mode, two have another drill and one belongs
    // to another user. Only the scores 40 and 44 fit the first query in full.
    QCOMPARE(history.record(run(user, 0, 3, 0, RunEnding::Timed, 40)), HistoryStatus::Written);
    QCOMPARE(history.record(run(user, 0, 3, 0, RunEnding::Exit, 12)), HistoryStatus::Written);
    QCOMPARE(history.record(run(user, 0, 3, 1, RunEnding::Timed, 90)), HistoryStatus::Written);
    QCOMPARE(history.record(run(user, 1, 3, 0, RunEnding::Timed, 55)), HistoryStatus::Written);
    QCOMPARE(history.record(run(user, 0, 3, 0, RunEnding::Timed, 44)), HistoryStatus::Written);
    QCOMPARE(history.record(run(user, 1, 0, 2, RunEnding::Exit, 70)), HistoryStatus::Written);
    QCOMPARE(history.record(run(QStringLiteral("other"), 0, 3, 0, RunEnding::Timed, 99)),
             HistoryStatus::Written);

    // Position, whole keyboard, 30 seconds: the runs that went their full time, oldest first.
    std::vector<RunRecord> runs = history.latestRuns(user, {Drill::Position, 3, 0}, 10);
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].score, 40);
    QCOMPARE(runs[1].score, 44);
    QCOMPARE(runs[1].hits, 46);
    QCOMPARE(runs[1].startedAt, run(user, 0, 3, 0, RunEnding::Timed, 44).startedAt);
    // With a limit of one the newest run has to come back, 44 and not 40. The limit counts from
    // the end of the series even though the result is listed oldest first.
    QCOMPARE(history.latestRuns(user, {Drill::Position, 3, 0}, 1).at(0).score, 44);
    // An unlimited run ends only by EXIT, and is shown.
    runs = history.latestRuns(user, {Drill::Word, 0, 2}, 10);
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].ending, RunEnding::Exit);

    QCOMPARE(history.runCount(user), 6);
    QStringList all;
    // This visitor returns nothing, so it cannot stop the reading. The string pins the order to
    // the order of recording: 44 follows 55, although by its start time, 08:44, it would come
    // before it.
    QVERIFY(history.forEachRun(user, [&](const RunRecord& r) {
        all.append(QStringLiteral("%1:%2:%3").arg(int(r.drill)).arg(r.timeMode).arg(r.score));
    }));
    QCOMPARE(all.join(u' '), QStringLiteral("0:0:40 0:0:12 0:1:90 1:0:55 0:0:44 1:2:70"));
    // The CSV's read: the same runs and figures, the same clock reading, and it stops when told.
    QStringList figures;
    QVERIFY(history.forEachRunFigures(user, [&](const RunRecord& r) {
        // The expected start is rebuilt from the score in the record just read. Date and time are
        // compared separately, so only the clock reading counts; a mismatch appends the ISO text
        // to the entry, and the final comparison then shows which run was wrong.
        const QDateTime kept = run(user, int(r.drill), r.course, r.timeMode, r.ending, r.score).startedAt;
        figures.append(QStringLiteral("%1:%2:%3%4")
                           .arg(int(r.drill))
                           .arg(r.timeMode)
                           .arg(r.score)
                           .arg(r.startedAt.date() == kept.date() && r.startedAt.time() == kept.time()
                                    ? QString()
                                    : r.startedAt.toString(Qt::ISODate)));
        // False is returned once the fifth entry has been appended, so the sixth run, with score
        // 70, is not visited. The outer QVERIFY also fixes that a reading stopped by its visitor
        // still reports success.
        return figures.size() < 5;
    }));
    QCOMPARE(figures.join(u' '), QStringLiteral("0:0:40 0:0:12 0:1:90 1:0:55 0:0:44"));

    // The last three runs of this user are those with scores 55, 44 and 70. Each adds 2 targets
    // and 1 miss for key 26 and 1 miss for key 47, hence 6, 3 and 3.
    const KeyWindow last3 = history.latestKeys(user, 3);
    QCOMPARE(last3.runs, 3);
    QCOMPARE(last3.keys.targets[26], 6);
    QCOMPARE(last3.keys.misses[26], 3);
    QCOMPARE(last3.keys.misses[47], 3);
    // The window's ends follow the order of recording and not the clock: the run with score 55
    // opens it at 08:55, though the one with score 44 started at 08:44. Only the start is
    // compared, so the drill and course given to the helper do not matter here.
    QCOMPARE(last3.first, run(user, 0, 0, 0, RunEnding::Timed, 55).startedAt);
    QCOMPARE(last3.last, run(user, 0, 0, 0, RunEnding::Timed, 70).startedAt);
    QCOMPARE(history.latestKeys(user, 100).runs, 6);
    QVERIFY(history.problem().isEmpty());

    // The next program run finds them all in the file.
    HistoryStore again(folder.state);
    // The first store is still open, so this also covers two stores on one file in the same
    // process. The run recorded next joins 40 and 44 in the series, which makes three.
    QCOMPARE(again.runCount(user), 6);
    QCOMPARE(again.record(run(user, 0, 3, 0, RunEnding::Timed, 50)), HistoryStatus::Written);
    QCOMPARE(again.latestRuns(user, {Drill::Position, 3, 0}, 10).size(), size_t(3));
}

void tst_HistoryStore::usersMatchAsTheSettingsFileMatchesThem_data()
{
    QTest::addColumn<QString>("other");
    // Tells whether the other spelling must lead to the same user. Blanks at the ends and the case
    // of A to Z are ignored, while full-width letters stay distinct, so folding case by the full
    // Unicode rules would not satisfy these rows.
    QTest::addColumn<bool>("same");
    QTest::newRow("case of A-Z") << QStringLiteral("TARO Yamada") << true;
    QTest::newRow("surrounding blanks") << QStringLiteral("  taro yamada ") << true;
    QTest::newRow("full-width letters differ") << QStringLiteral("ＴＡＲＯ yamada") << false;
    QTest::newRow("another name") << QStringLiteral("taro yamad") << false;
}

void tst_HistoryStore::usersMatchAsTheSettingsFileMatchesThem()
{
    QFETCH(QString, other);
    QFETCH(bool, same);
    Folder folder;
    HistoryStore history(folder.state);
    QCOMPARE(history.record(run(QStringLiteral("taro yamada"), 0, 0, 0, RunEnding::Timed, 5)),
             HistoryStatus::Written);
    // One run is recorded under the lower-case name, so the count under the other spelling is 1
    // when both resolve to the same user and 0 when they do not.
    QCOMPARE(history.runCount(other), same ? 1 : 0);
}

void tst_HistoryStore::keyCountsSurviveTheirStoredForm()
{
    KeyTally tally;
    tally.targets[1] = 200;
    tally.misses[1] = 67;
    // The values are picked around the size steps of a number stored seven bits to a byte: 127 is
    // the largest that fits one byte, 200 needs two, and 70000 lies above 16383, the most two
    // bytes can hold, so it needs three.
    tally.targets[47] = 70000; // three bytes
    tally.misses[47] = 127;
    tally.targets[13] = INT32_MAX;
    const QByteArray bytes = KeyCounts::encode(tally);
    KeyTally back;
    // addTo() adds to what the tally already holds, so decoding into an empty one gives back the
    // original. The second call further down relies on the same behaviour to double each count.
    KeyCounts::addTo(back, bytes);
    QCOMPARE(back.targets, tally.targets);
    QCOMPARE(back.misses, tally.misses);
    // Added twice, a count stops at the top instead of wrapping.
    KeyCounts::addTo(back, bytes);
    // 200 and 200 make 400, while INT32_MAX added to itself stays at INT32_MAX. Without that
    // ceiling the signed sum would overflow, which C++ leaves undefined.
    QCOMPARE(back.targets[1], 400);
    QCOMPARE(back.targets[13], INT32_MAX);

    // A damaged row adds what comes before the damage and nothing after it.
    KeyTally damaged;
    // The first three bytes are one complete entry: key 1 with 5 targets and 2 misses. Then 0x63
    // names key 99, outside the keys there are, so decoding ends with the first entry already
    // added.
    KeyCounts::addTo(damaged, QByteArray("\x01\x05\x02\x63\x01\x01", 6)); // key 99
    QCOMPARE(damaged.targets[1], 5);
    QCOMPARE(damaged.misses[1], 2);
    // Key 2 is followed by two bytes with the high bit set, each announcing another byte, and then
    // the data ends. The number is never complete, so nothing is added for key 2.
    KeyCounts::addTo(damaged, QByteArray("\x02\xFF\xFF", 3)); // unfinished number
    QCOMPARE(damaged.targets[2], 0);

    QVERIFY(!KeyCounts::encode(KeyTally{}).isNull()); // stored as no counts, not as a missing value
}

// The key times go beside the counts, through the journal and the file; a run without them (kept
// before they were, or a journal line written then) stays without them.
void tst_HistoryStore::keyTimesTravelWithTheRun()
{
    // Key 26 gets 4 targets against the 1 miss from the helper, which leaves room for exactly 3
    // timed hits. The 5000 ms shared by those three average about 1667 ms each. Both relations are
    // checked when the run is recorded, so these figures have to be changed together.
    RunRecord timed = run(QStringLiteral("hana"), 0, 1, 0, RunEnding::Timed, 5);
    timed.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    timed.keys.targets[26] = 4;
    timed.keys.timedHits[26] = 3;
    timed.keys.hitMs[26] = 5000; // two bytes
    timed.keys.targets[48] = 1;
    timed.keys.timedHits[48] = 1;
    timed.keys.hitMs[48] = 120;
    KeyTally back;
    KeyTimes::addTo(back, KeyTimes::encode(timed.keys));
    QCOMPARE(back.timedHits, timed.keys.timedHits);
    QCOMPARE(back.hitMs, timed.keys.hitMs);
    QVERIFY(KeyTimes::encode(timed.keys).size() <= KeyTimes::kMaxBytes);

    RunRecord untimed = run(QStringLiteral("hana"), 1, 0, 0, RunEnding::Timed, 6);
    untimed.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Marks the run as having no times at all, which is different from times that are all zero.
    // The flag has to survive both the journal and the file, since a reader could not otherwise
    // tell an old run from one with nothing timed.
    untimed.keysTimed = false;
    for (const RunRecord& r : {timed, untimed}) {
        RunRecord read;
        QString why;
        // lineOf() returns a line ready for the file, newline included, whereas stateOf() judges
        // the text of one line, so the line is trimmed before it is handed back. The "times" field
        // is written only for a timed run.
        const QByteArray line = PendingJournal::lineOf(r, {});
        QCOMPARE(line.contains("\"times\""), r.keysTimed);
        QCOMPARE(PendingJournal::stateOf(line.trimmed(), read, why), PendingJournal::LineState::Run);
        QCOMPARE(read.keysTimed, r.keysTimed);
        QCOMPARE(read.keys.hitMs, r.keys.hitMs);
        QCOMPARE(read.keys.timedHits, r.keys.timedHits);
    }

    Folder folder;
    HistoryStore history(folder.state);
    QCOMPARE(history.record(timed), HistoryStatus::Written);
    QCOMPARE(history.record(untimed), HistoryStatus::Written);
    std::vector<RunRecord> read;
    QVERIFY(history.forEachLatestRunKeys(QStringLiteral("hana"), 10, [&](const RunRecord& r) {
        read.push_back(r);
        return true;
    }));
    QCOMPARE(read.size(), size_t(2));
    QCOMPARE(read[0].drill, Drill::Word); // newest first
    QVERIFY(!read[0].keysTimed);
    QCOMPARE(read[1].course, 1);
    QVERIFY(read[1].keysTimed);
    QCOMPARE(read[1].keys.hitMs, timed.keys.hitMs);
    QCOMPARE(read[1].keys.timedHits, timed.keys.timedHits);
    // The window covers both runs, and the untimed one adds nothing to the times, so the sum for
    // key 26 is still the 5000 ms of the timed run.
    QCOMPARE(history.latestKeys(QStringLiteral("hana"), 2).keys.hitMs[26], 5000);

    // Times that no run can have, and the weak-key drill's courses, are checked as every figure is.
    const auto kept = [&history](RunRecord r, const std::function<void(RunRecord&)>& change) {
        // The record is taken by value and given a new uid for each attempt. With the old one the
        // store would recognise a run it already has and answer Written, and a figure out of range
        // could pass unnoticed.
        r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        change(r);
        return history.record(r) == HistoryStatus::Written;
    };
    QVERIFY(!kept(timed, [](RunRecord& r) { r.keys.timedHits[26] = 5; })); // more than asked
    QVERIFY(!kept(timed, [](RunRecord& r) { r.keys.hitMs[48] = 2001; }));  // over the pause bound
    // The timed record has course 1, which the Coach drill accepts, so changing the drill alone
    // leaves a valid run. Course 4 in the next check is refused although the rest of the record is
    // the same.
    QVERIFY(kept(timed, [](RunRecord& r) { r.drill = Drill::Coach; }));
    QVERIFY(!kept(timed, [](RunRecord& r) {
        r.drill = Drill::Coach;
        r.course = 4;
    }));
}

void tst_HistoryStore::fileIsThisProgramsWriteAheadLogDatabase()
{
    Folder folder;
    {
        // The store is closed at the end of this block, so the checks that follow see what remains
        // in the file itself and not the settings of a connection that is still open.
        HistoryStore history(folder.state);
        QCOMPARE(history.path(), folder.file());
        QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5)),
                 HistoryStatus::Written);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(folder.file());
        QVERIFY(db.open());
        QSqlQuery query(db);
        const auto pragma = [&](const QString& name) {
            query.exec(QStringLiteral("PRAGMA ") + name);
            query.next();
            return query.value(0);
        };
        QCOMPARE(pragma(QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(pragma(QStringLiteral("user_version")).toInt(), HistoryStore::kSchemaVersion);
        QCOMPARE(pragma(QStringLiteral("application_id")).toInt(), HistoryStore::kApplicationId);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

void tst_HistoryStore::nothingIsKeptWithoutADataFolder()
{
    // The current folder is moved to an empty one, because an empty DataDir in front of a file
    // name gives a relative path. A store that used it would create its file here, where the
    // emptiness check at the end finds it.
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    AppState state;
    HistoryStore history(state);
    // NotKept is an answer of its own: running without a data folder is no failure, so the problem
    // text stays empty and no warning is announced to the test framework.
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5)),
             HistoryStatus::NotKept);
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 0);
    QDir::setCurrent(before);
    QVERIFY(QDir(cwd.path()).isEmpty());
    QVERIFY(history.problem().isEmpty());
}

void tst_HistoryStore::aFileThatIsNoHistoryIsSetAsideAndANewOneStarted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("sql");
    QTest::newRow("not a database") << QByteArray("this is not a database, only some text\r\n").repeated(200)
                                    << QStringList();
    // "damage" is a marker for the test body and not a statement to run. A damaged history has to
    // be made from a real one, which needs a store and a folder, and those exist only once the row
    // is being run.
    QTest::newRow("damaged database") << QByteArray() << QStringList{QStringLiteral("damage")};
    QTest::newRow("another program's database")
        << QByteArray()
        << QStringList{QStringLiteral("CREATE TABLE notes (text TEXT)"),
                       QStringLiteral("INSERT INTO notes VALUES ('keep me')")};
}

void tst_HistoryStore::aFileThatIsNoHistoryIsSetAsideAndANewOneStarted()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sql);
    Folder folder;
    if (sql == QStringList{QStringLiteral("damage")}) {
        // A real history whose first page is overwritten past the header.
        {
            HistoryStore history(folder.state);
            QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5)),
                     HistoryStatus::Written);
        }
        // The store was closed by the end of the block, so the file is complete when it is read.
        // Overwriting bytes 0 to 99 destroys the SQLite header, including the signature by which
        // the format is recognised, while the pages behind it stay as they were.
        QByteArray bytes = TestSupport::readFile(folder.file());
        QVERIFY(bytes.size() >= 4096);
        bytes.replace(0, 100, QByteArray(100, '\x5A'));
        content = bytes;
        // Clearing the list sends this row down the path that writes raw bytes, as for the plain
        // text row. Only the row with another program's tables goes through execOn(), which
        // creates the file by opening it.
        sql.clear();
    }
    if (!sql.isEmpty())
        execOn(folder.file(), sql);
    else
        TestSupport::writeFile(folder.file(), content);
    const QByteArray before = TestSupport::readFile(folder.file());

    HistoryStore history(folder.state);
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 7)),
             HistoryStatus::Written);
    const QStringList aside = folder.setAside();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(history.setAsidePath(), folder.state.DataDir + aside.first());
    // The file set aside must match the original byte for byte: it may belong to another program
    // or still be of use for recovery, so it is renamed and not rewritten. There must be exactly
    // one, even though the store used the path several times.
    QCOMPARE(TestSupport::readFile(history.setAsidePath()), before);
    QVERIFY(!history.problem().isEmpty());
    // One run, the one with score 7. In the damaged row the earlier run with score 5 went aside
    // with its file, so it must not show up in the new history.
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 1);
    QCOMPARE(history.latestRuns(QStringLiteral("abcd"), {Drill::Position, 0, 0}, 5).at(0).score, 7);
}

void tst_HistoryStore::aNewerHistoryIsLeftAlone()
{
    Folder folder;
    {
        HistoryStore history(folder.state);
        QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5)),
                 HistoryStatus::Written);
    }
    // Leaving WAL mode moves what is in the log into the main file and removes the log, so the
    // bytes read next are the entire history. Version 99 stands for a schema this program does not
    // know.
    execOn(folder.file(),
           {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("PRAGMA user_version=99")});
    const QByteArray before = TestSupport::readFile(folder.file());
    HistoryStore history(folder.state);
    // The run waits for a program that can write that history.
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 6)),
             HistoryStatus::Pending);
    QVERIFY(history.problem().contains(QStringLiteral("新しい版")));
    QCOMPARE(history.pendingRuns(), 1);
    // The file is unchanged to the byte, so neither the schema version nor the journal mode was
    // touched. It was not set aside either: a newer history is a valid one, unlike the files in
    // the test before.
    QCOMPARE(TestSupport::readFile(folder.file()), before);
    QVERIFY(folder.setAside().isEmpty());
}

void tst_HistoryStore::aFolderThatCannotBeWrittenIsNotedOnce()
{
    Folder folder;
    // The subfolder does not exist, so neither the history nor the journal can be created there.
    // With no place left for the run the answer is Failed and not Pending.
    folder.state.DataDir = folder.dir.path() + QStringLiteral("/missing/");
    HistoryStore history(folder.state);
    // Has to come before the call that logs. It accounts for one matching message, and Qt Test
    // fails the test if that message does not arrive, so it proves the first failure was logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5)),
             HistoryStatus::Failed);
    const QString first = history.problem();
    QVERIFY(first.contains(folder.state.DataDir));
    // The second failure is not logged again (an unexpected message would fail the test).
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 6)),
             HistoryStatus::Failed);
    QCOMPARE(history.problem(), first);
}

void tst_HistoryStore::erasingAUserLeavesNothingOfTheirRuns()
{
    Folder folder;
    HistoryStore history(folder.state);
    const QString erased = QStringLiteral("EraseMe");
    for (int i = 0; i < 30; ++i) {
        // When i is a multiple of 3 the name is spelled "EraseMe", otherwise "erasemE", which
        // gives 10 and 20 runs. Both spellings are one user, so a single erase under a third
        // spelling, with a leading blank, must take all 30.
        QCOMPARE(
            history.record(run(i % 3 ? QStringLiteral("erasemE") : erased, 0, 0, 0, RunEnding::Timed, i)),
            HistoryStatus::Written);
        QCOMPARE(history.record(run(QStringLiteral("keeper"), 0, 0, 0, RunEnding::Timed, i)),
                 HistoryStatus::Written);
    }
    const HistoryErasure result = history.eraseUser(QStringLiteral(" eraseme"));
    QCOMPARE(result.status, HistoryStatus::Written);
    QCOMPARE(result.erasedRuns, 30);
    QCOMPARE(history.runCount(erased), 0);
    QCOMPARE(history.runCount(QStringLiteral("keeper")), 30);
    QCOMPARE(history.eraseUser(erased).erasedRuns, 0);
    // Neither the file nor its log holds the erased name any more.
    QByteArray onDisk = TestSupport::readFile(folder.file());
    if (QFile::exists(folder.file() + QStringLiteral("-wal")))
        onDisk += TestSupport::readFile(folder.file() + QStringLiteral("-wal"));
    QVERIFY(!onDisk.contains("erasemE"));
    QVERIFY(!onDisk.contains("EraseMe"));
    // Shows that the search looks at the right bytes: names are stored as plain text, and the one
    // that was not erased is still found.
    QVERIFY(onDisk.contains("keeper"));
}

void tst_HistoryStore::aRunKeepsItsUidListInputWayAndClass()
{
    Folder folder;
    folder.state.ClassName = QStringLiteral("1年2組");
    HistoryStore history(folder.state);
    RunRecord japanese = run(QStringLiteral("山田"), 2, 1, 0, RunEnding::Timed, 30);
    japanese.listName = QStringLiteral("ことわざ");
    japanese.inputWay = 1;
    japanese.className = folder.state.ClassName;
    QCOMPARE(history.record(japanese), HistoryStatus::Written);
    // This run has no class although the application state names one. It must come back without a
    // class, which shows that the store takes the class from the record and does not fill it in
    // from the state.
    QCOMPARE(history.record(run(QStringLiteral("山田"), 0, 1, 0, RunEnding::Timed, 31)),
             HistoryStatus::Written);

    std::vector<RunRecord> read;
    // An empty class name and two null dates set no limit, so runs of every class and day are
    // visited.
    QVERIFY(history.forEachClassRun(QString(), QDate(), QDate(), [&](const RunRecord& r) {
        read.push_back(r);
        return true;
    }));
    QCOMPARE(read.size(), size_t(2));
    QCOMPARE(read[0].drill, Drill::Japanese);
    QCOMPARE(read[0].listName, QStringLiteral("ことわざ"));
    QCOMPARE(read[0].inputWay, 1);
    QCOMPARE(read[0].className, QStringLiteral("1年2組"));
    QCOMPARE(read[1].className, QString());
    QCOMPARE(read[1].listName, QString());
    // Each run was given a uid of its own as it was kept.
    QVERIFY(!QUuid::fromString(read[0].uid).isNull());
    QVERIFY(!QUuid::fromString(read[1].uid).isNull());
    QVERIFY(read[0].uid != read[1].uid);
}

void tst_HistoryStore::aRunHandedOverTwiceIsKeptOnce()
{
    Folder folder;
    HistoryStore history(folder.state);
    RunRecord once = run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5);
    once.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCOMPARE(history.record(once), HistoryStatus::Written);
    // The second hand-over of the same uid also answers Written: to the caller the run is safely
    // stored, and a crash between storing a run and clearing the journal can be repaired by simply
    // delivering again.
    QCOMPARE(history.record(once), HistoryStatus::Written);
    // The callback fills records 0, 1 and 2. Numbers 0 and 2 carry the uid already stored and are
    // passed over, while number 1 has its uid cleared and counts as new, so the user ends with two
    // runs.
    QCOMPARE(history.recordAll(3,
                               [&](qint64 i, RunRecord& r) {
                                   r = once;
                                   if (i == 1)
                                       r.uid.clear(); // a new run
                               }),
             HistoryStatus::Written);
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 2);
    // The rows are counted by visiting them as well, so that the reported total and the runs
    // actually stored are checked separately. A duplicate that raised only one of them would be
    // noticed.
    int seen = 0;
    QVERIFY(history.forEachRun(QStringLiteral("abcd"), [&](const RunRecord&) { ++seen; }));
    QCOMPARE(seen, 2);
}

void tst_HistoryStore::usersAreToldApartByClass()
{
    Folder folder;
    HistoryStore history(folder.state);
    const QString name = QStringLiteral("田中");
    for (const QString& className : {QStringLiteral("1年1組"), QStringLiteral("1年2組"), QString()}) {
        // The class name's length serves as the number of runs. Both names have 4 characters, so
        // each class gets 4 runs and the student without a class gets 1, making 9 runs under the
        // same name.
        for (int i = 0; i < (className.isEmpty() ? 1 : className.size()); ++i) {
            RunRecord r = run(name, 0, 0, 0, RunEnding::Timed, 10 + i);
            r.className = className;
            QCOMPARE(history.record(r), HistoryStatus::Written);
        }
    }
    // Set after the store was created, and the store follows it: a plain name means that student
    // in the class the state names at the moment of the call. RunOwner::of() names the class
    // explicitly and does not depend on the state.
    folder.state.ClassName = QStringLiteral("1年1組");
    QCOMPARE(history.runCount(QStringLiteral("田中 ")), 4);
    QCOMPARE(history.runCount(RunOwner::of(QStringLiteral("1年2組"), name)), 4);
    QCOMPARE(history.runCount(RunOwner::of(QString(), name)), 1);
    QCOMPARE(history.latestRuns(name, {Drill::Position, 0, 0}, 10).size(), size_t(4));
    QCOMPARE(history.latestKeys(name, 10).runs, 4);

    // Erasing in one class leaves the same name in the others.
    const HistoryErasure erased = history.eraseUser(name);
    QCOMPARE(erased.status, HistoryStatus::Written);
    QCOMPARE(erased.erasedRuns, 4);
    QCOMPARE(history.runCount(name), 0);
    QCOMPARE(history.runCount(RunOwner::of(QStringLiteral("1年2組"), name)), 4);
    // With no class in the state the plain name now means the student without a class, whose
    // single run the erase must have left alone.
    folder.state.ClassName.clear();
    QCOMPARE(history.runCount(name), 1);
}

void tst_HistoryStore::classRunsAreReadByClassAndDay_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("expected"); // class letter and day of each run, in the order read

    // Day 1 of the expected strings is 1 December. The runs, in order of recording, are A2, B1,
    // -2, A1 and A3, where "-" stands for no class; the rows list them in the order they started
    // instead.
    const QDate d1(2026, 12, 1);
    QTest::newRow("one class, all days")
        << QStringLiteral("A") << QDate() << QDate() << QStringLiteral("A1 A2 A3");
    QTest::newRow("every class") << QString() << QDate() << QDate() << QStringLiteral("A1 B1 -2 A2 A3");
    QTest::newRow("one day, both ends included")
        << QStringLiteral("A") << d1.addDays(1) << d1.addDays(1) << QStringLiteral("A2");
    QTest::newRow("from a day on") << QString() << d1.addDays(1) << QDate() << QStringLiteral("-2 A2 A3");
    QTest::newRow("up to a day") << QStringLiteral("B") << QDate() << d1 << QStringLiteral("B1");
    QTest::newRow("no run in the range")
        << QStringLiteral("B") << d1.addDays(1) << d1.addDays(5) << QString();
    QTest::newRow("a class nobody is in") << QStringLiteral("C") << QDate() << QDate() << QString();
}

void tst_HistoryStore::classRunsAreReadByClassAndDay()
{
    QFETCH(QString, className);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, expected);
    Folder folder;
    HistoryStore history(folder.state);
    // Kept out of their order of days: the class's runs come back in the order they started.
    const QList<QPair<QString, int>> runs{{QStringLiteral("A"), 2},
                                          {QStringLiteral("B"), 1},
                                          {QString(), 2},
                                          {QStringLiteral("A"), 1},
                                          {QStringLiteral("A"), 3}};
    int minute = 0;
    for (const auto& [runClass, day] : runs) {
        RunRecord r = run(QStringLiteral("u") + runClass, 0, 0, 0, RunEnding::Timed, 10);
        r.className = runClass;
        // Each run starts a minute earlier in its day than the one recorded before it, beginning
        // at 23:58:59. On day 1, A1 at 23:55:59 precedes B1 at 23:57:59 although B1 was recorded
        // first. Being so late in the day, the runs also show that the closing date covers its
        // whole day and does not stop at midnight.
        r.startedAt = QDateTime(QDate(2026, 11, 30).addDays(day), QTime(23, 59, 59).addSecs(-60 * ++minute));
        QCOMPARE(history.record(r), HistoryStatus::Written);
    }
    QStringList read;
    // An empty result is accepted whatever the call returns, for the rows in which no run matches.
    // The visitor returns false for a run without its key counts, which ends the reading there, so
    // runs still to come would be absent from the string compared below.
    QVERIFY(history.forEachClassRun(className, from, to, [&](const RunRecord& r) {
        read.append((r.className.isEmpty() ? QStringLiteral("-") : r.className) +
                    QString::number(r.startedAt.date().day()));
        // The key counts come with each run.
        return r.keys.targets[26] == 2 && r.keys.misses[47] == 1;
    }) || read.isEmpty());
    QCOMPARE(read.join(u' '), expected);

    // The visit can stop the reading.
    int visits = 0;
    // The second visit returns false, so 2 of the 5 runs are seen, and the call still reports
    // success, as with the other reads that can be stopped.
    QVERIFY(
        history.forEachClassRun(QString(), QDate(), QDate(), [&](const RunRecord&) { return ++visits < 2; }));
    QCOMPARE(visits, 2);
}

void tst_HistoryStore::aFirstVersionHistoryIsBroughtUpToDate()
{
    Folder folder;
    // A history as the first version of the program left it.
    execOn(folder.file(),
           {QStringLiteral("PRAGMA journal_mode=WAL"),
            QStringLiteral(
                "CREATE TABLE runs (id INTEGER PRIMARY KEY, user_key BLOB NOT NULL, user_name TEXT NOT NULL, "
                "drill INTEGER NOT NULL, course INTEGER NOT NULL, time_mode INTEGER NOT NULL, "
                "ending INTEGER NOT NULL, started_at TEXT NOT NULL, seconds INTEGER NOT NULL, "
                "hits INTEGER NOT NULL, misses INTEGER NOT NULL, score INTEGER NOT NULL, "
                "key_counts BLOB NOT NULL)"),
            QStringLiteral("CREATE INDEX runs_by_user ON runs (user_key, id)"),
            QStringLiteral("CREATE INDEX runs_by_course ON runs (user_key, drill, course, time_mode, id)"),
            QStringLiteral(
                "CREATE TABLE user_runs (user_key BLOB PRIMARY KEY, runs INTEGER NOT NULL) WITHOUT ROWID"),
            QStringLiteral("INSERT INTO runs VALUES (1, CAST('taro' AS BLOB), 'Taro', 0, 3, 0, 0, "
                           "'2025-04-01T09:00:00', 30, 50, 2, 48, x'1A0201')"),
            QStringLiteral("INSERT INTO runs VALUES (2, CAST('taro' AS BLOB), 'Taro', 1, 0, 1, 1, "
                           "'2025-04-02T09:00:00', 60, 70, 3, 67, x'')"),
            QStringLiteral("INSERT INTO user_runs VALUES (CAST('taro' AS BLOB), 2)"),
            QStringLiteral("PRAGMA application_id=%1").arg(HistoryStore::kApplicationId),
            QStringLiteral("PRAGMA user_version=1")});

    // The tables were written by hand without the columns added since, such as the uid, class and
    // key times. The application id matters as much as the version: it is what marks the file as
    // this program's own, so that it is upgraded and not set aside.
    HistoryStore history(folder.state);
    QCOMPARE(history.runCount(QStringLiteral("taro")), 2);
    std::vector<RunRecord> runs = history.latestRuns(QStringLiteral("TARO"), {Drill::Position, 3, 0}, 10);
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].score, 48);
    // A run from before uids existed keeps none; the upgrade does not invent one. The SQL check
    // further down confirms it by finding two rows whose run_uid is NULL after the third run was
    // added.
    QCOMPARE(runs[0].uid, QString());
    QCOMPARE(runs[0].className, QString());
    // The stored blob x'1A0201' is key 26, since 0x1A is 26, with 2 targets and 1 miss. The other
    // old run has an empty blob and adds nothing, so the sum is 2.
    QCOMPARE(history.latestKeys(QStringLiteral("taro"), 5).keys.targets[26], 2);
    QCOMPARE(history.record(run(QStringLiteral("taro"), 0, 3, 0, RunEnding::Timed, 60)),
             HistoryStatus::Written);
    QCOMPARE(history.runCount(QStringLiteral("taro")), 3);
    QCOMPARE(history.latestRuns(QStringLiteral("taro"), {Drill::Position, 3, 0}, 10).back().score, 60);
    QVERIFY(history.problem().isEmpty());
    QVERIFY(folder.setAside().isEmpty());

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(folder.file());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
        QCOMPARE(query.value(0).toInt(), HistoryStore::kSchemaVersion);
        // Every step ran: the last one's index is there.
        QVERIFY(
            query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'runs_by_class'")) &&
            query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM runs WHERE run_uid IS NULL")) &&
                query.next());
        QCOMPARE(query.value(0).toInt(), 2);
        // The runs kept before key times have none; the new one has its own.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*), count(key_times) FROM runs")) && query.next());
        // count(*) counts rows while count(key_times) skips NULL, so 3 and 1 together say that the
        // two old runs have no times and the new one has.
        QCOMPARE(query.value(0).toInt(), 3);
        QCOMPARE(query.value(1).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// Another copy holding the history, as SQL on a connection of its own.
struct OtherCopy
{
    // The connection name is fixed, so only one OtherCopy may exist at a time. It lies in this
    // process, but SQLite locks connections against each other just as it does separate programs,
    // which is enough to make the store find the history busy.
    explicit OtherCopy(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(file);
        db.open();
    }
    ~OtherCopy()
    {
        {
            // Passing false returns the connection without opening it again. The rollback ends
            // whatever transaction a test began and so releases its lock; tests end the busy spell
            // simply by letting this object go out of scope.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("copy"), false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }
    bool exec(const QString& statement)
    {
        // The query is kept in a member so that a SELECT stays active after this function returns.
        // A local one would be finished here, and a test could neither step through the result nor
        // keep the read going.
        query = QSqlQuery(QSqlDatabase::database(QStringLiteral("copy"), false));
        return query.exec(statement);
    }
    QSqlQuery query;
};

void tst_HistoryStore::levelsPassedAreKeptOnceWithTheirRuns()
{
    Folder folder;
    HistoryStore history(folder.state);
    const QString user = QStringLiteral("abcd");
    // Half the score becomes the kana count, so 40 gives 20 and each pass can be recognised by two
    // related figures. The input way is also used as the course of the Japanese drill.
    const auto passing = [&](const QString& name, const QString& level, int score, int inputWay = 1) {
        RunRecord r = run(name, int(Drill::Japanese), inputWay, 1, RunEnding::Timed, score);
        r.inputWay = inputWay;
        r.kana = score / 2;
        r.level = level;
        return r;
    };
    QCOMPARE(history.record(passing(user, QStringLiteral("10級"), 40)), HistoryStatus::Written);
    QCOMPARE(history.record(passing(QStringLiteral("efgh"), QStringLiteral("9級"), 50)),
             HistoryStatus::Written);

    // While the history is busy the runs wait, and their levels count at once; a level passed twice
    // keeps its first run.
    auto other = std::make_unique<OtherCopy>(folder.file());
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. In WAL mode others
    // can still read, so the store can look up stored levels while its own writes are refused.
    QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
    // One announced warning covers the three runs that follow: the cause stays the same, and a
    // repeated problem is logged once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QCOMPARE(history.record(passing(user, QStringLiteral("9級"), 60)), HistoryStatus::Pending);
    QCOMPARE(history.record(passing(user, QStringLiteral("9級"), 70)), HistoryStatus::Pending);
    QCOMPARE(history.record(passing(user, QStringLiteral("10級"), 80, 0)), HistoryStatus::Pending);
    const auto levels = [&] {
        QStringList found;
        for (const LevelPass& pass : history.levelPasses(user))
            found.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(pass.family)
                             .arg(pass.level)
                             .arg(pass.run.score)
                             .arg(pass.run.kana));
        return found.join(u',');
    };
    // Input way 1 appears as family 2 and input way 0 as family 1. The pass of the ninth level
    // keeps score 60, as the 70 came later, and the tenth level appears twice because the families
    // are separate. The same text is expected before and after delivery, so waiting and stored
    // runs must give identical answers in the same order.
    const QString expected = QStringLiteral("2 10級 40 20,2 9級 60 30,1 10級 80 40");
    QCOMPARE(levels(), expected);
    // Destroying the other copy rolls its transaction back and frees the write lock; the delivery
    // on the next line could not succeed before that.
    other.reset();
    QVERIFY(history.deliverPending());
    QCOMPARE(history.pendingRuns(), 0);
    QCOMPARE(levels(), expected);
    // A new file opened on the same history reads them back; erasing the user takes them too.
    HistoryStore later(folder.state);
    QCOMPARE(later.levelPasses(user).size(), size_t(3));
    QVERIFY(later.eraseUser(user).ok());
    // The passes go with the user's runs, and the other user's one remains, so an erase must not
    // empty the levels of everybody.
    QVERIFY(later.levelPasses(user).empty());
    QCOMPARE(later.levelPasses(QStringLiteral("efgh")).size(), size_t(1));
}

void tst_HistoryStore::aRunThatCannotBeWrittenWaitsAndIsKeptOnce_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("named"); // what the reason says
    QTest::newRow("another copy writes") << QStringLiteral("busy") << QStringLiteral("使用中");
    // Read-only by its permission bits: for the superuser too, as kibarin.ini.
    QTest::newRow("a 0444 history") << QStringLiteral("0444") << QStringLiteral("読み取り専用");
    QTest::newRow("a read-only folder") << QStringLiteral("folder") << QStringLiteral("読み取り専用");
}

void tst_HistoryStore::aRunThatCannotBeWrittenWaitsAndIsKeptOnce()
{
    QFETCH(QString, cause);
    QFETCH(QString, named);
    Folder folder;
    const QString user = QStringLiteral("abcd");
    {
        HistoryStore earlier(folder.state);
        QCOMPARE(earlier.record(run(user, 0, 0, 0, RunEnding::Timed, 1)), HistoryStatus::Written);
    }
    HistoryStore history(folder.state);
    const QString journal = folder.state.DataDir + PendingJournal::kFileName;
    QVERIFY(PendingJournal(folder.state.DataDir).isEmpty());

    std::unique_ptr<OtherCopy> other;
    if (cause == QLatin1String("busy")) {
        other = std::make_unique<OtherCopy>(folder.file());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (cause == QLatin1String("0444")) {
        QVERIFY(QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Kept for comparison in the two read-only cases, where not one byte of the history may change
    // while runs are waiting.
    const QByteArray before = TestSupport::readFile(folder.file());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    if (cause == QLatin1String("folder")) {
        // No new file can be made in a read-only folder: the journal and the lock are there from
        // before the folder became read-only.
        TestSupport::writeFile(journal, QByteArray());
        TestSupport::writeFile(folder.state.DataDir + HistoryLock::kFileName, QByteArray());
        // Without write permission on the folder no file can be added or renamed in it, although
        // writing to existing files would still be possible. The journal is explicitly made
        // writable on the next line, as it is the one place left for the run.
        QVERIFY(QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner));
    }
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, 2)), HistoryStatus::Pending);
    QVERIFY2(waited.elapsed() < 3000, "a run's end waits for one short try");
    QVERIFY2(history.problem().contains(named), qPrintable(history.problem()));
    QCOMPARE(history.pendingRuns(), 1);
    QVERIFY(history.pendingReason().contains(named));
    // A run behind a waiting one waits too, so that they are kept in the order they ended.
    QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, 3)), HistoryStatus::Pending);
    QCOMPARE(history.pendingRuns(), 2);
    if (cause != QLatin1String("busy"))
        QCOMPARE(TestSupport::readFile(folder.file()), before);
    // Reading still works in each of the three situations, and the count covers stored runs only:
    // the two in the journal are not part of it yet.
    QCOMPARE(history.runCount(user), 1);

    // All three obstacles are removed without asking which one was set up. Resetting an empty
    // pointer and granting permissions that are already there change nothing, so the rows can
    // share this code.
    other.reset();
    QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::WriteOwner);
    // Handed over twice, as after a crash between writing them and emptying the journal: kept once.
    const QByteArray waiting = TestSupport::readFile(journal);
    // The journal's bytes were saved just before this delivery empties it and are put back right
    // after, which recreates the state a crash would leave: the runs are in the history and still
    // in the journal, with the same uids.
    QVERIFY(history.deliverPending());
    TestSupport::writeFile(journal, waiting);
    HistoryStore later(folder.state);
    // Recording first hands over what waits and then writes the new run. The runs with scores 2
    // and 3 are recognised by uid and not stored again, so the order read back is 1 2 3 4 with no
    // repeats.
    QCOMPARE(later.record(run(user, 0, 0, 0, RunEnding::Timed, 4)), HistoryStatus::Written);
    QCOMPARE(later.pendingRuns(), 0);
    QVERIFY(!QFile::exists(journal) || QFileInfo(journal).size() == 0);
    QStringList scores;
    QVERIFY(later.forEachRun(user, [&](const RunRecord& r) { scores.append(QString::number(r.score)); }));
    QCOMPARE(scores.join(u' '), QStringLiteral("1 2 3 4"));
    QCOMPARE(later.runCount(user), 4);
    QVERIFY(later.problem().isEmpty());
}

void tst_HistoryStore::aRunWithNowhereToWaitSaysSo()
{
    Folder folder;
    {
        HistoryStore earlier(folder.state);
        QCOMPARE(earlier.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 1)),
                 HistoryStatus::Written);
    }
    // A folder without write permission: neither the history nor a new journal is written, for the
    // superuser neither (the journal made with the history is gone).
    QVERIFY(QFile::remove(folder.state.DataDir + PendingJournal::kFileName));
    QVERIFY(QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The folder must be writable again before QTemporaryDir can delete its contents. The guard
    // also runs when a check fails and returns early, and, being declared after the folder, it
    // runs before the folder is removed.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    HistoryStore history(folder.state);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 2)),
             HistoryStatus::Failed);
    QVERIFY2(history.problem().contains(QStringLiteral("記録待ちの練習を残せません")),
             qPrintable(history.problem()));
    QVERIFY(history.problem().contains(QStringLiteral("読み取り専用")));
    QVERIFY(!QFile::exists(folder.state.DataDir + PendingJournal::kFileName));
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 1);
}

void tst_HistoryStore::aLineCutShortByACrashIsDropped()
{
    Folder folder;
    PendingJournal journal(folder.state.DataDir);
    RunRecord first = run(QStringLiteral("abcd"), 2, 1, 1, RunEnding::Exit, 9);
    first.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    first.listName = QStringLiteral("ことわざ");
    first.inputWay = 1;
    first.className = QStringLiteral("1年2組");
    QVERIFY(journal.append(first, QStringLiteral("なぜ")).ok());
    // A crash in the middle of the next append, and a line damaged on disk.
    const QByteArray second =
        PendingJournal::lineOf(run(QStringLiteral("x"), 0, 0, 0, RunEnding::Timed, 1), {});
    QByteArray bytes = TestSupport::readFile(journal.path());
    // Half a line without its newline, as a process stopped in the middle of writing would leave
    // it. Reading must give the complete run before it and drop the fragment.
    TestSupport::writeFile(journal.path(), bytes + second.left(second.size() / 2));
    PendingJournal::Waiting waiting;
    QVERIFY(journal.read(waiting).ok());
    QCOMPARE(waiting.runs.size(), size_t(1));
    QCOMPARE(waiting.why, QStringLiteral("なぜ"));
    const RunRecord& back = waiting.runs[0];
    QCOMPARE(back.uid, first.uid);
    QCOMPARE(back.className, first.className);
    QCOMPARE(back.listName, first.listName);
    QCOMPARE(back.inputWay, 1);
    QCOMPARE(back.drill, Drill::Japanese);
    QCOMPARE(back.ending, RunEnding::Exit);
    QCOMPARE(back.startedAt, first.startedAt);
    QCOMPARE(back.keys.targets, first.keys.targets);
    QCOMPARE(back.keys.misses, first.keys.misses);

    // The next append starts a line of its own.
    RunRecord third = run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 3);
    third.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(journal.append(third, {}).ok());
    bytes = TestSupport::readFile(journal.path());
    // Position 20 lies past the 16 checksum digits and the space, so this changes the JSON and not
    // the sum. The replacement differs from the old byte in either case, so the checksum no longer
    // fits.
    bytes[20] = bytes[20] == '"' ? 'x' : '"'; // damage in the first line
    TestSupport::writeFile(journal.path(), bytes);
    // The same object is used again, and reading replaces its contents: one run, the third, and
    // not the first as well. The cut fragment still lies between the two, so the third run also
    // proves that its line was not joined to it.
    QVERIFY(journal.read(waiting).ok());
    QCOMPARE(waiting.runs.size(), size_t(1));
    QCOMPARE(waiting.runs[0].uid, third.uid);

    // A journal left with only a cut line is emptied by the next handing over.
    TestSupport::writeFile(journal.path(), second.left(10));
    HistoryStore history(folder.state);
    QVERIFY(!journal.isEmpty());
    QVERIFY(history.deliverPending());
    QVERIFY(journal.isEmpty());
}

// A journal line with a checksum that fits its JSON, whatever the JSON says.
QByteArray lineWithSum(const QByteArray& json)
{
    // A journal line is the first 16 hex digits of the SHA-256 of the JSON, a space, the JSON and
    // a newline. Computing a matching sum lets an impossible value pass the damage check and reach
    // the checks on the fields themselves.
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(16) + ' ' + json + '\n';
}

// A run's line with one field of its JSON replaced (or added) by raw JSON text.
QByteArray lineWith(const QString& field, const QByteArray& value)
{
    RunRecord r = run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5);
    r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray line = PendingJournal::lineOf(r, QStringLiteral("テスト"));
    // Removes the 17 characters in front, 16 digits and a space, and the newline at the end,
    // leaving only the JSON.
    QByteArray json = line.mid(17).chopped(1);
    // Matches the field with a quoted text or a whole number as its value, the kinds of value this
    // helper replaces. A field whose value has another form, or that is not there at all, is added
    // instead.
    const QRegularExpression old(QStringLiteral("\"%1\":(\"[^\"]*\"|-?[0-9]+)").arg(field));
    const QString text = QString::fromUtf8(json);
    const QRegularExpressionMatch found = old.match(text);
    const QByteArray replaced = '"' + field.toUtf8() + "\":" + value;
    // The match gives positions in the decoded text, which differ from byte positions once
    // Japanese characters occur, so the pieces are cut from the text and encoded again. When
    // nothing matched, the closing brace is dropped, the field added behind a comma and the brace
    // put back.
    json = found.hasMatch()
               ? text.left(found.capturedStart()).toUtf8() + replaced + text.mid(found.capturedEnd()).toUtf8()
               : json.chopped(1) + ',' + replaced + '}';
    return lineWithSum(json);
}

void tst_HistoryStore::damagedAndImpossibleLinesAreKeptAsideAndCounted_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("stored"); // a run of a later version, with a field this one does not know
    const QByteArray good = lineWith(QStringLiteral("why"), "\"x\"");
    QByteArray badSum = good;
    // Replaces one hex digit by another that is certain to differ, so the sum is well formed but
    // wrong.
    badSum[3] = badSum[3] == 'a' ? 'b' : 'a';
    QTest::newRow("a wrong checksum") << badSum << false;
    QTest::newRow("cut short, then a run") << good.left(40) + '\n' << false;
    QTest::newRow("no checksum") << QByteArray("{\"uid\":\"x\"}\n") << false;
    QTest::newRow("invalid UTF-8") << lineWithSum("{\"uid\":\"\xff\xfe\"}") << false;
    QTest::newRow("JSON that is no object") << lineWithSum("[1,2,3]") << false;
    QTest::newRow("drill 7") << lineWith(QStringLiteral("drill"), "7") << false;
    QTest::newRow("drill -1") << lineWith(QStringLiteral("drill"), "-1") << false;
    QTest::newRow("course 99") << lineWith(QStringLiteral("course"), "99") << false;
    QTest::newRow("mode 42") << lineWith(QStringLiteral("mode"), "42") << false;
    QTest::newRow("input way 5") << lineWith(QStringLiteral("input"), "5") << false;
    QTest::newRow("negative hits") << lineWith(QStringLiteral("hits"), "-3") << false;
    QTest::newRow("10^12 hits") << lineWith(QStringLiteral("hits"), "1000000000000") << false;
    QTest::newRow("hits as a text") << lineWith(QStringLiteral("hits"), "\"7\"") << false;
    QTest::newRow("half a hit") << lineWith(QStringLiteral("hits"), "6.5") << false;
    QTest::newRow("a 1 MiB user") << lineWith(QStringLiteral("user"), '"' + QByteArray(1 << 20, 'u') + '"')
                                  << false;
    QTest::newRow("a 70,000-character class")
        << lineWith(QStringLiteral("class"), '"' + QString(70000, u'組').toUtf8() + '"') << false;
    QTest::newRow("started 1900") << lineWith(QStringLiteral("started"), "\"1900-01-01T08:00:00\"") << false;
    QTest::newRow("started 9999") << lineWith(QStringLiteral("started"), "\"9999-01-01T08:00:00\"") << false;
    QTest::newRow("no start") << lineWith(QStringLiteral("started"), "\"\"") << false;
    QTest::newRow("no uid") << lineWith(QStringLiteral("uid"), "\"\"") << false;
    QTest::newRow("key counts that do not decode") << lineWith(QStringLiteral("keys"), "\"/w==\"") << false;
    // The one row whose run must be stored: a field with an unknown name is ignored, whatever its
    // value, so runs written by a later version are not lost to this one.
    QTest::newRow("a field of a later version")
        << lineWith(QStringLiteral("keyTimes"), "[1,2,{\"a\":3}]") << true;
}

void tst_HistoryStore::damagedAndImpossibleLinesAreKeptAsideAndCounted()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, stored);
    Folder folder;
    const QString user = QStringLiteral("abcd");
    RunRecord before = run(user, 0, 0, 0, RunEnding::Timed, 1);
    RunRecord after = run(user, 0, 0, 0, RunEnding::Timed, 2);
    before.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    after.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString journal = folder.state.DataDir + PendingJournal::kFileName;
    // The line under test lies between two good ones, so the test also shows that a bad line
    // neither stops the reading nor takes its neighbours with it.
    TestSupport::writeFile(journal,
                           PendingJournal::lineOf(before, {}) + line + PendingJournal::lineOf(after, {}));

    HistoryStore history(folder.state);
    // Three before delivery, whatever the middle line holds: the count is of lines that wait, and
    // whether each is a possible run is decided only when they are handed over.
    QCOMPARE(history.pendingRuns(), 3);
    QVERIFY(history.deliverPending());
    QCOMPARE(history.pendingRuns(), 0);
    QCOMPARE(history.runCount(user), stored ? 3 : 2);
    QCOMPARE(history.keptAsideRuns(), stored ? 0 : 1);
    if (!stored) {
        // Kept as it was, whole, where the program never deletes it.
        QCOMPARE(TestSupport::readFile(history.keptAsidePath()), line);
        QVERIFY(history.keptAsidePath().endsWith(QStringLiteral("kibarin-history.pending.damaged")));
    }
    // Handed over again later (another copy, another start): nothing comes back, nothing doubles.
    HistoryStore again(folder.state);
    // A second store starts with an empty journal but must still report the line kept aside, since
    // that count comes from the file and not from the memory of the first store.
    QVERIFY(again.deliverPending());
    QCOMPARE(again.runCount(user), stored ? 3 : 2);
    QCOMPARE(again.keptAsideRuns(), stored ? 0 : 1);
}

void tst_HistoryStore::anImpossibleRunIsNeverStored()
{
    Folder folder;
    HistoryStore history(folder.state);
    RunRecord impossible = run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 5);
    impossible.course = 99;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: .*コース 99")));
    // Refused outright and not queued: the figures will not become possible by waiting, and a run
    // left in the journal would hold up the ones behind it. It is kept aside like a damaged
    // journal line, so nothing is dropped unseen.
    QCOMPARE(history.record(impossible), HistoryStatus::Failed);
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 0);
    QCOMPARE(history.pendingRuns(), 0);
    QCOMPARE(history.keptAsideRuns(), 1);
    QVERIFY2(history.problem().contains(QStringLiteral("範囲外")), qPrintable(history.problem()));
    // The next run of the program goes in as usual.
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 6)),
             HistoryStatus::Written);
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 1);
}

void tst_HistoryStore::aCopyFollowsTheFileAtThePath()
{
    Folder folder;
    HistoryStore first(folder.state);
    QCOMPARE(first.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 1)), HistoryStatus::Written);
    // Another copy set the file aside and started a new one meanwhile.
    for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(folder.file() + side, folder.file() + QStringLiteral(".damaged-x") + side);
    // The first store still has the renamed file open, because a rename on a Unix system does not
    // disturb open descriptors. This second store finds nothing at the path and starts a new
    // history there.
    HistoryStore second(folder.state);
    QCOMPARE(second.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 2)),
             HistoryStatus::Written);
    const QByteArray made = TestSupport::readFile(folder.file());

    // Writing through the old connection would succeed but put the run into the file set aside.
    // The store has to notice that the path now leads to another file and open that one, hence 2
    // runs for both stores: scores 2 and 3, with score 1 left in the old file.
    QCOMPARE(first.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 3)), HistoryStatus::Written);
    QCOMPARE(second.runCount(QStringLiteral("abcd")), 2);
    QCOMPARE(first.runCount(QStringLiteral("abcd")), 2);
    for (const QString& aside : folder.setAside())
        QVERIFY2(aside.startsWith(HistoryStore::kFileName + QStringLiteral(".damaged-x")), qPrintable(aside));
    QVERIFY(first.problem().isEmpty());
    QVERIFY(!made.isEmpty());
}

void tst_HistoryStore::erasingTakesTheUsersWaitingRunsToo()
{
    Folder folder;
    HistoryStore history(folder.state);
    QCOMPARE(history.record(run(QStringLiteral("gone"), 0, 0, 0, RunEnding::Timed, 1)),
             HistoryStatus::Written);
    {
        // Lives only in this block, so its lock is released at the closing brace and the second
        // erase below finds the history free.
        OtherCopy other(folder.file());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        QCOMPARE(history.record(run(QStringLiteral("gone"), 0, 0, 0, RunEnding::Timed, 2)),
                 HistoryStatus::Pending);
        QCOMPARE(history.record(run(QStringLiteral("stays"), 0, 0, 0, RunEnding::Timed, 3)),
                 HistoryStatus::Pending);
        // Still busy: the erase fails, and nothing is taken from the journal.
        const HistoryErasure refused = history.eraseUser(QStringLiteral("gone"));
        QCOMPARE(refused.status, HistoryStatus::Failed);
        // Said as an erase, not as a run that could not be recorded.
        QVERIFY2(refused.problem.startsWith(QStringLiteral("履歴を消去できません")) &&
                     refused.problem.contains(QStringLiteral("ほかのコピー")),
                 qPrintable(refused.problem));
        // A refused erase is all or nothing: had the waiting run been removed from the journal
        // while the stored one remained, the user would be left half erased and the caller told
        // that it failed.
        QCOMPARE(history.pendingRuns(), 2);
    }
    const HistoryErasure erased = history.eraseUser(QStringLiteral("GONE"));
    QCOMPARE(erased.status, HistoryStatus::Written);
    // One run from the file and one from the journal. The waiting run of the other user is not
    // lost: it is delivered along the way, which leaves nothing pending and one run stored for it.
    QCOMPARE(erased.erasedRuns, 2);
    QCOMPARE(history.pendingRuns(), 0);
    QCOMPARE(history.runCount(QStringLiteral("gone")), 0);
    QCOMPARE(history.runCount(QStringLiteral("stays")), 1);
}

void tst_HistoryStore::anEraseWhileAnotherCopyReadsSaysSo()
{
    Folder folder;
    HistoryStore history(folder.state);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(history.record(run(QStringLiteral("EraseMe"), 0, 0, 0, RunEnding::Timed, i)),
                 HistoryStatus::Written);
    QCOMPARE(history.record(run(QStringLiteral("keeper"), 0, 0, 0, RunEnding::Timed, 1)),
             HistoryStatus::Written);
    {
        OtherCopy reader(folder.file());
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        // A plain BEGIN takes no lock; the first read does. From here the reader holds a snapshot
        // of the history, which in WAL mode lets others write but prevents the log from being
        // cleared of what the snapshot may still need.
        QVERIFY(reader.exec(QStringLiteral("SELECT count(*) FROM runs")) && reader.query.next());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        const HistoryErasure erased = history.eraseUser(QStringLiteral("eraseme"));
        // Pending here concerns the traces and not the rows: all 20 runs are deleted and no longer
        // readable, but their old content cannot be wiped from the log while the reader may use
        // it.
        QCOMPARE(erased.status, HistoryStatus::Pending);
        QCOMPARE(erased.erasedRuns, 20);
        QVERIFY(erased.problem.contains(QStringLiteral("ほかのコピー")));
        QCOMPARE(history.runCount(QStringLiteral("eraseme")), 0);
    }
    // Once the reader is gone, an erase finds nothing left, and the file holds nothing of the runs.
    const HistoryErasure again = history.eraseUser(QStringLiteral("eraseme"));
    QCOMPARE(again.status, HistoryStatus::Written);
    // No rows remain to be deleted, yet the call still finishes the clean-up that was blocked, so
    // an erase must not return early just because the user has no runs.
    QCOMPARE(again.erasedRuns, 0);
    QByteArray onDisk = TestSupport::readFile(folder.file());
    if (QFile::exists(folder.file() + QStringLiteral("-wal")))
        onDisk += TestSupport::readFile(folder.file() + QStringLiteral("-wal"));
    QVERIFY(!onDisk.contains("EraseMe"));
    QVERIFY(onDisk.contains("keeper"));
}

void tst_HistoryStore::aFullDiskIsNamedAsTheCause()
{
    // A small file system of its own, filled up: the test runs as the superuser, who may mount one.
    QTemporaryDir mount;
    QVERIFY(mount.isValid());
    const int mounted = QProcess::execute(
        QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=1m"), QStringLiteral("tmpfs"), mount.path()});
    QVERIFY2(mounted == 0, "a small tmpfs could not be mounted (the test needs the superuser)");
    // The unmount is declared after the temporary folder and so runs before the folder is deleted.
    // The stores sit in inner blocks and are closed by then, since a file system with open files
    // cannot be unmounted.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount.path()}); });
    AppState state;
    state.DataDir = mount.path() + u'/';
    const QString user = QStringLiteral("abcd");
    {
        HistoryStore history(state);
        QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, 1)), HistoryStatus::Written);
        QFile filler(mount.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes until there is no room left. The flush is part of the condition because QFile
        // buffers its output, so a write can appear to succeed while the data has not yet reached
        // the full disk.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        // The journal made with the history has its room: the next runs wait there.
        for (int i = 2; i <= 11; ++i)
            QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, i)), HistoryStatus::Pending);
        QVERIFY2(history.problem().contains(QStringLiteral("ディスクがいっぱい")),
                 qPrintable(history.problem()));
        // After a failed write SQLite may already have ended the transaction, and a rollback then
        // reports an error of its own. The message must name the first cause and not that later
        // one.
        QVERIFY2(!history.problem().contains(QStringLiteral("rollback")), qPrintable(history.problem()));
        QCOMPARE(history.pendingRuns(), 10);
        QFile::remove(mount.filePath(QStringLiteral("filler")));
        QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, 12)), HistoryStatus::Written);
        // The first run, the ten that waited and the one just recorded make 12: with room on the
        // disk again, a single record() empties the journal and then stores its own run.
        QCOMPARE(history.runCount(user), 12);
        QCOMPARE(history.pendingRuns(), 0);
    }
    // A new history on a disk already full: nothing can be kept, and the message says why.
    {
        AppState full;
        full.DataDir = mount.filePath(QStringLiteral("new")) + u'/';
        // The folder is made before the disk is filled, so that the failure below comes from
        // creating the history and its journal and not from a missing folder.
        QVERIFY(QDir().mkpath(full.DataDir));
        QFile filler(mount.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        HistoryStore history(full);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        // Failed and not Pending, in contrast to the block above: no journal with reserved room
        // exists here yet, so the run has nowhere to wait.
        QCOMPARE(history.record(run(user, 0, 0, 0, RunEnding::Timed, 1)), HistoryStatus::Failed);
        QVERIFY2(history.problem().contains(QStringLiteral("ディスクがいっぱい")),
                 qPrintable(history.problem()));
    }
}

void tst_HistoryStore::newFilesInAGroupFolderAreTheGroups()
{
    GroupFolder folder;
    QVERIFY(folder.shared);
    HistoryStore history(folder.state);
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 1)),
             HistoryStatus::Written);
    {
        // The history is made busy so that a run goes into the journal; its file is then checked
        // after real use, together with the history, its log and the lock file.
        OtherCopy other(folder.file());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 2)),
                 HistoryStatus::Pending);
    }
    for (const QString& name : {HistoryStore::kFileName, HistoryStore::kFileName + QStringLiteral("-wal"),
                                PendingJournal::kFileName, HistoryLock::kFileName}) {
        const QFile::Permissions permissions = QFileInfo(folder.state.DataDir + name).permissions();
        QVERIFY2(permissions.testFlag(QFile::ReadGroup) && permissions.testFlag(QFile::WriteGroup),
                 qPrintable(name));
    }
}

// A connection holds a read lock on its shared memory while it has the log open; another copy
// that finds no such lock takes the shared memory for unused and starts it again under this one
// (seen as "locking protocol" and a bus error). Sharing the log and the shared memory with the
// group must leave that lock, which the close of an ordinary descriptor of the file would drop.
void tst_HistoryStore::sharingTheLogKeepsTheConnectionsLocks()
{
    GroupFolder folder;
    QVERIFY(folder.shared);
    HistoryStore history(folder.state);
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 1)),
             HistoryStatus::Written);
    // Prepared before the fork, so that the child only has to use a finished string.
    const QByteArray shm = QFile::encodeName(folder.file() + QStringLiteral("-shm"));
    // Only another process sees this process's locks.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child reports through its exit code and leaves by _exit(), which skips destructors and
    // exit handlers. An ordinary exit could run clean-up on its copies of the parent's objects
    // while the parent still uses the real ones.
    if (child == 0) {
        const int fd = ::open(shm.constData(), O_RDONLY | O_CLOEXEC);
        struct flock probe
        {
        };
        // Asks whether a write lock on this byte would be possible. F_GETLK takes no lock: it
        // overwrites the structure with a lock that stands in the way, or sets the type to F_UNLCK
        // when there is none. A file that cannot be opened counts as having no lock, so the test
        // fails and does not pass by accident.
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 128; // the byte after the index header's eight locks
        probe.l_len = 1;
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    // Waiting for this child avoids leaving a zombie process and yields its status; only a normal
    // exit with code 0 means that the lock was seen.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             "the connection's lock on its shared memory is gone");
}

void tst_HistoryStore::filesMadeInAReadOnlySpellAreTheGroupsToo()
{
    GroupFolder folder;
    QVERIFY(folder.shared);
    {
        // The store is closed again before the permissions change. SQLite removes the log and the
        // shared memory when the last connection closes, so the next store has to create both
        // while the history is read-only.
        HistoryStore history(folder.state);
        QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 1)),
                 HistoryStatus::Written);
    }
    // The history read-only for a while: the copy that reads it then makes its log and shared
    // memory, with the history's mode.
    QVERIFY(QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    HistoryStore history(folder.state);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 2)),
             HistoryStatus::Pending);
    for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QVERIFY2(QFile::exists(folder.file() + side), qPrintable(side));
        const QFile::Permissions permissions = QFileInfo(folder.file() + side).permissions();
        // The owner's write bit is checked too: companions that take over the history's 0444 mode
        // would be unwritable even for their owner, and they would stay so after the history
        // itself became writable again.
        QVERIFY2(permissions.testFlag(QFile::WriteOwner) && permissions.testFlag(QFile::WriteGroup),
                 qPrintable(side));
    }
    // Writable again: the next run goes in, and so does the one that waited.
    QVERIFY(QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::WriteGroup));
    QCOMPARE(history.record(run(QStringLiteral("abcd"), 0, 0, 0, RunEnding::Timed, 3)),
             HistoryStatus::Written);
    // The runs with scores 1, 2 and 3. The second waited in the journal and was handed over by the
    // record() call just above, without a separate delivery.
    QCOMPARE(history.runCount(QStringLiteral("abcd")), 3);
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_HistoryStore.moc"
