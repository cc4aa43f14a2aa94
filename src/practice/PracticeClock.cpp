#include "practice/PracticeClock.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "practice/DateTimeSource.h"
#include "settings/RecordLine.h"
#include "settings/SettingNames.h"
#include "settings/SettingsStore.h"

#include <QList>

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

} // namespace

PracticeClock::PracticeClock(Drill drill, AppState& state, SettingsStore& settings, MessageBoxes& boxes,
                             RunHost& host, const DateTimeSource& clock)
    : m_profile(profileOf(drill)), m_state(state), m_settings(settings), m_boxes(boxes), m_host(host),
      m_clock(clock)
{}

void PracticeClock::LoadBestRecords()
{
    const SettingsSnapshot file = m_settings.snapshot();
    for (const TimeModeValue mode : kTimedModes) {
        const QString section = m_profile.recordSection(mode, m_state.CurrentUser);
        for (int course = 0; course < m_profile.courseCount; ++course) {
            const QString line = file.ReadSetting(section, m_profile.recordKey(course), QStringLiteral("no"));
            BestRecord& cell = m_state.BestRecords[static_cast<size_t>(course)][bestRecordIndex(mode)];
            // A line that cannot be split (the default "no" of a missing key) loads as an empty
            // record with score 0, so any positive score becomes the new best.
            const auto fields = RecordLine::split(line);
            cell = fields ? BestRecord{RecordLine::recordNumber(fields->hits),
                                       RecordLine::recordNumber(fields->misses),
                                       RecordLine::recordNumber(fields->score), fields->dateText,
                                       fields->timeText}
                          : BestRecord{};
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

QString PracticeClock::resultText() const
{
    const QString& crLf = m_state.CrLf;
    return QStringLiteral("ヒット : ") + QString::number(m_state.HitCount) + crLf +
           QStringLiteral("ミス    : ") + QString::number(m_state.MissCount) + crLf +
           QStringLiteral("スコア : ") + QString::number(m_state.Score);
}

QString PracticeClock::exitText() const
{
    const QString& crLf = m_state.CrLf;
    // TotalUses counts this run already, so it is at least 1; guard a hand-edited file anyway.
    const int32_t average = m_state.TotalUses > 0 ? m_state.TotalHits / m_state.TotalUses : 0;
    return QStringLiteral("ヒット　：　") + QString::number(m_state.HitCount) + crLf +
           QStringLiteral("ミス　　：　") + QString::number(m_state.MissCount) + crLf +
           QStringLiteral("スコア　：　") + QString::number(m_state.Score) + crLf + crLf +
           QStringLiteral("平均　　：　") + QString::number(average);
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
    if (saveTotalsAndBestRecord(mode))
        m_boxes.result(QStringLiteral("記録更新しました！"), m_profile.resultTitle(mode));
    m_host.closeRun();
}

QList<SettingWrite> PracticeClock::totalsWrites() const
{
    return {
        {m_state.CurrentUser, SettingNames::kTotalHit, QString::number(m_state.TotalHits)},
        {m_state.CurrentUser, SettingNames::kTotalUse, QString::number(m_state.TotalUses)},
    };
}

bool PracticeClock::saveTotalsAndBestRecord(TimeModeValue mode)
{
    QList<SettingWrite> writes = totalsWrites();
    BestRecord& best = m_state.BestRecords[static_cast<size_t>(m_state.CourseNo)][bestRecordIndex(mode)];
    const bool newBest = best.score < m_state.Score;
    if (newBest) {
        const QDateTime now = m_clock.now();
        best = BestRecord{m_state.HitCount, m_state.MissCount, m_state.Score,
                          now.date().toString(QStringLiteral("yy/MM/dd")),
                          now.time().toString(QStringLiteral("HH:mm:ss"))};
        const QString line =
            RecordLine::join(best.hits, best.misses, best.score, best.dateText, best.timeText);
        writes.append({m_profile.recordSection(mode, m_state.CurrentUser),
                       m_profile.recordKey(m_state.CourseNo), line});
    }
    m_settings.WriteSettings(writes);
    return newBest;
}

void PracticeClock::ExitRun()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_state.TimeMode != TimeModeValue::Unlimited) {
        m_host.stopTimer();
        m_state.ElapsedSeconds = 0;
    }
    m_settings.WriteSettings(totalsWrites());
    m_state.Score = ComputeScore(m_state.HitCount, m_state.MissCount);
    m_boxes.result(exitText(), m_profile.exitTitle);
    m_host.closeRun();
}
