#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// One best result of a course and timed mode, as its record line holds it.
struct BestRecord
{
    int16_t hits = 0;
    int16_t misses = 0;
    int16_t score = 0;
    QString dateText;
    QString timeText;
};

// The time mode of a run, in the order the setup dialogs list them.
enum class TimeModeValue : int16_t
{
    Seconds30 = 0,
    Minute = 1,
    Unlimited = 2
};

// The drills, as the practice history stores them. Coach is the weak-key drill: its course is the
// family of keys it practised (0 the position and word keys, 1 ローマ字, 2 かな).
enum class Drill : int
{
    Position = 0,
    Word = 1,
    Japanese = 2,
    Coach = 3
};

// The two timed modes keep their best records; the index of a mode's records in BestRecords.
constexpr size_t bestRecordIndex(TimeModeValue mode)
{
    return static_cast<size_t>(mode);
}

// How often each key (index 1..48; 48 is the ろ key, a key only in かな input) was asked for during the run
// and how often a wrong key was typed while it was, counted in memory as keys are judged and kept in the
// practice history when the run ends. A drill asks for a key until it is hit, so the judgements after a miss
// of the same key are one ask: its misses are counted, the ask once.
struct KeyTally
{
    static constexpr int kKeys = 48;
    std::array<int32_t, kKeys + 1> targets{}; // element 0 unused: key indexes start at 1
    std::array<int32_t, kKeys + 1> misses{};
    int missedKey = 0; // the key missed at the last judgement, still being asked for

    // The time of each hit since the judgement before it, summed per key with the number of hits
    // timed. The first key of a run or of an item has no judgement before it, and a gap longer than
    // kPauseMs is a pause, not the key's time: neither is timed.
    static constexpr int64_t kPauseMs = 2000;
    std::array<int32_t, kKeys + 1> hitMs{};
    std::array<int32_t, kKeys + 1> timedHits{};
    // Set by the practice window to the monotonic clock's reading of the key press being judged;
    // negative while none is (an engine driven without a window times nothing).
    int64_t pressedAtMs = -1;
    int64_t lastJudgedMs = -1; // negative at the start of a run or an item

    // The next judged key begins an item (a word, a Japanese item): it is not timed.
    void startItem() { lastJudgedMs = -1; }

    // Adds another tally's counts and times key by key; its judging state is not taken.
    void addCounts(const KeyTally& other)
    {
        for (size_t k = 1; k <= size_t(kKeys); ++k) {
            targets[k] += other.targets[k];
            misses[k] += other.misses[k];
            hitMs[k] += other.hitMs[k];
            timedHits[k] += other.timedHits[k];
        }
    }

    // A key outside 1..48 (a character on no key) is not counted.
    void count(int keyIndex, bool missed)
    {
        const int64_t since =
            lastJudgedMs >= 0 && pressedAtMs >= lastJudgedMs ? pressedAtMs - lastJudgedMs : -1;
        lastJudgedMs = pressedAtMs;
        if (keyIndex < 1 || keyIndex > kKeys) {
            missedKey = 0;
            return;
        }
        const auto key = static_cast<size_t>(keyIndex);
        if (keyIndex != missedKey && targets[key] < INT32_MAX)
            ++targets[key];
        if (missed && misses[key] < INT32_MAX)
            ++misses[key];
        if (!missed && since >= 0 && since <= kPauseMs && timedHits[key] < INT32_MAX &&
            hitMs[key] <= INT32_MAX - since) {
            hitMs[key] += static_cast<int32_t>(since);
            ++timedHits[key];
        }
        missedKey = missed ? keyIndex : 0;
    }
};

inline constexpr int kWordListSlots = 651;
inline constexpr int kBestRecordCourses = 10;
inline constexpr int kBestRecordModes = 3;

// Everything the program shares between its windows for one program run. Owned by the
// application object and handed to the windows and engines by reference; nothing else is global.
// Field names are the program's own names for these values, the same in every window and test.
struct AppState
{
    QString AppDir;       // program folder, always ending in '/'
    QString SettingsPath; // DataDir + "kibarin.ini"
    // Where kibarin.ini, kbr.dat and the program's own data files live, ending in '/': the program
    // folder while it can be written, otherwise the user's data folder, or the folder chosen on the
    // command line or in the environment (DataDirChosen, empty when none was).
    QString DataDir;
    QString DataDirChosen;
    QString CrLf = QStringLiteral("\r\n");

    // The program's own options, kept apart from kibarin.ini; the defaults are the program's
    // behaviour without an options file.
    bool MissSound = true;
    bool KeepHistory = true;
    // The drills say the next key, misses and the result through the program's own speech.
    bool SpeakGuide = false;
    // The history's server as a postgresql:// address, empty for the SQLite file in the data
    // folder; HistoryServerChosen is the one given by --history-db or KIBARIN_HISTORY_DB, which
    // the options do not change. ClassNameChosen: --class, over the options' class.
    QString HistoryServer;
    QString HistoryServerChosen;
    QString ClassNameChosen;
    // Asked for once when the server wants one and libpq found none; in memory only, never written.
    QString HistoryServerPassword;
    // The Japanese drill's romaji guide spells in 訓令式 rather than ヘボン式; a single "n" is taken
    // for a final ん.
    bool KunreiGuide = false;
    bool SingleFinalN = false;

    QString CurrentUser; // at most 255 characters
    // The class view was opened from the report, and closing it goes back there.
    bool ClassViewFromReport = false;
    // The state of a report the class view opened on one pupil (who need not be registered here).
    bool ClassViewPupil = false;
    // The class this PC is set to ("1年2組"); empty when none is. Runs carry it, and users are told
    // apart by it in the history.
    QString ClassName;
    QString SchoolName; // the school's name for the certificates ([Class] School); empty when none is
    int32_t TotalHits = 0;
    int32_t TotalUses = 0;

    int16_t AfterSignIn = 0; // 1 practice menu, 2 score view selection
    TimeModeValue TimeMode = TimeModeValue::Seconds30;
    int16_t CourseNo = 0;
    int16_t FirstKey = 0;
    int16_t LastKey = 0;
    int16_t TargetKey = 0;
    int16_t PrevTargetKey = 0;
    QString KeyLayout;
    int16_t FingerNo = 0;

    int16_t HitCount = 0;
    int16_t MissCount = 0;
    int16_t Score = 0;
    int32_t ElapsedSeconds = 0;
    KeyTally RunKeys;    // this run's keys, cleared as it starts
    int32_t RunKana = 0; // the Japanese drill: the kana of this run typed in full

    std::array<std::array<BestRecord, kBestRecordModes>, kBestRecordCourses> BestRecords{};
    int16_t ScoreView = 0;

    // Word drill.
    std::array<QString, kWordListSlots> WordList{};
    int16_t WordLength = 0;
    int16_t CharPos = 1;
    QString TargetChar;
    QString TypedChar;
    int16_t TargetBox = 0;

    // Japanese drill: the chosen list (its name as the setup dialog shows it), how it is typed
    // (0 romaji, 1 kana) and its items as `written<TAB>reading` pairs.
    QString JapaneseList;
    int16_t InputWay = 0;
    QList<QPair<QString, QString>> JapaneseItems;
};
