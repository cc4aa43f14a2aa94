#include "practice/PracticeClock.h"

#include "levels/Ladder.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "history/HistoryStore.h"
#include "history/RunLimits.h"
#include "practice/DateTimeSource.h"
#include "settings/RecordLine.h"
#include "settings/SettingNames.h"
#include "settings/SettingsStore.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace {

constexpr TimeModeValue kTimedModes[] = {TimeModeValue::Seconds30, TimeModeValue::Minute};

// The seconds a timed run lasts; none for the unlimited mode.
constexpr int32_t secondsOf(TimeModeValue mode)
{
    switch (mode) {
    case TimeModeValue::Seconds30:
        return 30;
    case TimeModeValue::Minute:
        return 60;
    case TimeModeValue::Unlimited:
        break;
    }
    return 0;
}

// A line that cannot be split (the default "no" of a missing key) loads as an empty record with
// score 0, so any positive score becomes the new best.
BestRecord recordOf(const QString& line)
{
    const auto fields = RecordLine::split(line);
    if (!fields)
        return {};
    return BestRecord{RecordLine::recordNumber(fields->hits), RecordLine::recordNumber(fields->misses),
                      RecordLine::recordNumber(fields->score), fields->dateText, fields->timeText};
}

// The stored total with what the run counted added. A total missing from the file counts from
// where the run started, as the file held it then. Stops at the top like the counters in memory.
int32_t withRunAdded(int32_t stored, int32_t atStart, int32_t now)
{
    const int64_t base = stored == -1 ? atStart : stored;
    return static_cast<int32_t>(std::clamp<int64_t>(base + (int64_t{now} - atStart),
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

PracticeClock::PracticeClock(Drill drill, AppState& state, SettingsStore& settings, MessageBoxes& boxes,
                             RunHost& host, const DateTimeSource& clock, HistoryStore* history)
    : m_profile(profileOf(drill)), m_state(state), m_settings(settings), m_boxes(boxes), m_host(host),
      m_clock(clock), m_history(history), m_drill(drill), m_startedAt(clock.now()),
      m_startHits(state.TotalHits), m_startUses(state.TotalUses)
{}

void PracticeClock::LoadBestRecords()
{
    if (!m_profile.recordsInSettings)
        return;
    const SettingsSnapshot file = m_settings.snapshot();
    for (const TimeModeValue mode : kTimedModes) {
        const QString section = m_profile.recordSection(mode, m_state.CurrentUser);
        for (int course = 0; course < m_profile.courseCount; ++course) {
            m_state.BestRecords[static_cast<size_t>(course)][bestRecordIndex(mode)] =
                recordOf(file.ReadSetting(section, m_profile.recordKey(course), QStringLiteral("no")));
        }
    }
}

void PracticeClock::ClockTick()
{
    if (m_ended)
        return;
    const TimeModeValue mode = m_state.TimeMode;
    if (mode == TimeModeValue::Unlimited)
        return;
    ++m_state.ElapsedSeconds;
    if (m_state.ElapsedSeconds > secondsOf(mode))
        EndTimedRun(mode);
}

int16_t PracticeClock::ComputeScore(int16_t hits, int16_t misses)
{
    const int score = int{hits} - int{misses};
    return static_cast<int16_t>(score < 0 ? 0 : score);
}

QString PracticeClock::speedText(int seconds) const
{
    // Hits per second with one decimal; a run of no time has typed nothing worth a figure.
    const double perSecond = seconds > 0 ? double(m_state.HitCount) / seconds : 0.0;
    return QString::number(perSecond, 'f', 1) + QStringLiteral(" 打/秒");
}

QString PracticeClock::resultText() const
{
    const QString& crLf = m_state.CrLf;
    QString text = QStringLiteral("ヒット : ") + QString::number(m_state.HitCount) + crLf +
                   QStringLiteral("ミス    : ") + QString::number(m_state.MissCount) + crLf +
                   QStringLiteral("スコア : ") + QString::number(m_state.Score);
    if (m_profile.showsSpeed)
        text += crLf + QStringLiteral("速さ    : ") + speedText(secondsOf(m_state.TimeMode));
    return text;
}

QString PracticeClock::exitText() const
{
    const QString& crLf = m_state.CrLf;
    // TotalUses counts this run already, so it is at least 1; guard a hand-edited file anyway.
    const int32_t average = m_state.TotalUses > 0 ? m_state.TotalHits / m_state.TotalUses : 0;
    QString text = QStringLiteral("ヒット　：　") + QString::number(m_state.HitCount) + crLf +
                   QStringLiteral("ミス　　：　") + QString::number(m_state.MissCount) + crLf +
                   QStringLiteral("スコア　：　") + QString::number(m_state.Score) + crLf;
    if (m_profile.showsSpeed)
        text += QStringLiteral("速さ　　：　") + speedText(m_exitSeconds) + crLf;
    return text + crLf + QStringLiteral("平均　　：　") + QString::number(average);
}

void PracticeClock::EndTimedRun(TimeModeValue mode)
{
    m_ended = true;
    // Stopped before the box rather than after it: nothing the user sees changes, and no tick
    // can arrive while the box is open.
    m_host.stopTimer();
    m_state.ElapsedSeconds = 0;
    m_state.Score = ComputeScore(m_state.HitCount, m_state.MissCount);
    m_boxes.result(resultText(), m_profile.resultTitle(mode));
    // Only a record that is on disk is announced.
    const bool newBest = saveRun(mode);
    const std::optional<Levels::Level> passed = keepInHistory(RunEnding::Timed, secondsOf(mode));
    if (newBest)
        m_boxes.result(QStringLiteral("記録更新しました！"), m_profile.resultTitle(mode));
    // A notice of its own after the result, once: the level is kept, so it is never passed again.
    if (passed)
        m_boxes.information(QStringLiteral("おめでとうございます！") + m_state.CrLf +
                                Levels::familyName(passed->family) + QStringLiteral("の ") + passed->name +
                                QStringLiteral(" に合格しました。") + m_state.CrLf +
                                QStringLiteral("次の級と認定証は「成績印刷」の成績表にあります。"),
                            QStringLiteral("級の認定"));
    m_host.closeRun();
}

QList<SettingWrite> PracticeClock::totalsWrites() const
{
    return {
        {m_state.CurrentUser, SettingNames::kTotalHit, QString::number(m_state.TotalHits)},
        {m_state.CurrentUser, SettingNames::kTotalUse, QString::number(m_state.TotalUses)},
    };
}

bool PracticeClock::saveRun(std::optional<TimeModeValue> recordMode)
{
    // Without the lock the write below fails as well; the totals in memory are still brought up
    // to date from the file, which is only read.
    const SettingsStore::Lock guard = m_settings.lock();
    const SettingsSnapshot stored = m_settings.snapshot();
    const QString& user = m_state.CurrentUser;
    m_state.TotalHits =
        withRunAdded(stored.ReadUserNumber(user, SettingNames::kTotalHit), m_startHits, m_state.TotalHits);
    m_state.TotalUses =
        withRunAdded(stored.ReadUserNumber(user, SettingNames::kTotalUse), m_startUses, m_state.TotalUses);
    QList<SettingWrite> writes = totalsWrites();

    bool newBest = false;
    if (recordMode && m_profile.recordsInSettings) {
        const QString section = m_profile.recordSection(*recordMode, user);
        const QString key = m_profile.recordKey(m_state.CourseNo);
        BestRecord& best =
            m_state.BestRecords[static_cast<size_t>(m_state.CourseNo)][bestRecordIndex(*recordMode)];
        best = recordOf(stored.ReadSetting(section, key, QStringLiteral("no")));
        newBest = best.score < m_state.Score;
        if (newBest) {
            const QDateTime now = m_clock.now();
            best = BestRecord{m_state.HitCount, m_state.MissCount, m_state.Score,
                              now.date().toString(QStringLiteral("yy/MM/dd")),
                              now.time().toString(QStringLiteral("HH:mm:ss"))};
            writes.append(
                {section, key,
                 RecordLine::join(best.hits, best.misses, best.score, best.dateText, best.timeText)});
        }
    }
    // Written onto the file as read above, under the same lock: the file is read once per run end.
    return m_settings.apply(writes, stored).ok() && newBest;
}

std::optional<Levels::Level> PracticeClock::levelPassedBy(const RunRecord& run) const
{
    if (!Levels::isTestRun(run))
        return std::nullopt;
    const Levels::Ladder ladder = Levels::load(m_state.AppDir);
    const Levels::Family family = Levels::familyOf(run.drill, run.inputWay);
    QStringList passedNames;
    for (const LevelPass& pass : m_history->levelPasses(run.user))
        if (pass.family == int(family))
            passedNames.append(pass.level);
    const Levels::Standing standing = Levels::standingOf(ladder, family, passedNames);
    const Levels::Level* passed =
        Levels::passedBy(ladder, run, standing.current ? standing.current->rank : -1);
    if (!passed)
        return std::nullopt;
    return *passed;
}

std::optional<Levels::Level> PracticeClock::keepInHistory(RunEnding ending, int seconds)
{
    if (!m_history || !m_state.KeepHistory)
        return std::nullopt;
    RunRecord run;
    run.user = m_state.CurrentUser;
    run.className = m_state.ClassName;
    run.drill = m_drill;
    run.course = m_state.CourseNo;
    run.timeMode = static_cast<int>(m_state.TimeMode);
    run.ending = ending;
    run.startedAt = m_startedAt;
    run.seconds = seconds;
    run.hits = m_state.HitCount;
    run.misses = m_state.MissCount;
    run.score = m_state.Score;
    run.keys = m_state.RunKeys;
    if (m_drill == Drill::Japanese) {
        run.listName = m_state.JapaneseList;
        run.inputWay = m_state.InputWay;
        run.kana = m_state.RunKana;
    }
    const std::optional<Levels::Level> passed = levelPassedBy(run);
    if (passed)
        run.level = passed->name;
    // A failure is kept by the history for the report window; the run ends as it always does. A level
    // passed is kept with the run (in the journal while the history is out of reach).
    const HistoryStatus kept = m_history->record(run);
    if (kept != HistoryStatus::Written && kept != HistoryStatus::Pending)
        return std::nullopt;
    return passed;
}

void PracticeClock::ExitRun()
{
    if (m_ended)
        return;
    m_ended = true;
    // An unlimited run counts no seconds; its length is the time since the window opened, up to the
    // longest run the history takes.
    const int seconds = m_state.TimeMode == TimeModeValue::Unlimited
                            ? int(qBound(qint64{0}, m_startedAt.secsTo(m_clock.now()),
                                         qint64{RunLimits::kMostUnlimitedSeconds}))
                            : m_state.ElapsedSeconds;
    if (m_state.TimeMode != TimeModeValue::Unlimited) {
        m_host.stopTimer();
        m_state.ElapsedSeconds = 0;
    }
    saveRun(std::nullopt);
    m_state.Score = ComputeScore(m_state.HitCount, m_state.MissCount);
    m_exitSeconds = seconds;
    keepInHistory(RunEnding::Exit, seconds);
    m_boxes.result(exitText(), m_profile.exitTitle);
    m_host.closeRun();
}
