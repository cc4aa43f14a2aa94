/*
 * Builds the texts of one best-result table from a settings snapshot. A view number selects a
 * fixed entry holding drill, time mode and caption. Loading then reads the user's two totals and
 * one record line per course, and splits each line into cells. The selection list takes its
 * captions from the same entries, so the list and the table heading cannot differ. Nothing is
 * written here, and the only thing kept between calls is that constant list.
 */
#include "scores/ScoreTable.h"

#include "practice/DrillProfile.h"
#include "practice/KeyboardModel.h"
#include "settings/RecordLine.h"
#include "settings/SettingNames.h"
#include "settings/SettingsStore.h"
#include "word/WordLists.h"

namespace {

struct ViewInfo
{
    Drill drill;
    TimeModeValue mode; // one of the two timed modes
    QString caption;
};

// The entries must stay in view order, because the view number is the index plus one: view 3 gives
// index 2, the word drill at 30 seconds. The pointer leads into a static array and stays valid; it
// is null outside the range.
const ViewInfo* viewInfo(int16_t view)
{
    static const std::array<ViewInfo, 4> views{{
        {Drill::Position, TimeModeValue::Seconds30, QStringLiteral("ポジション練習３０秒")},
        {Drill::Position, TimeModeValue::Minute, QStringLiteral("ポジション練習１分")},
        {Drill::Word, TimeModeValue::Seconds30, QStringLiteral("単語練習３０秒")},
        {Drill::Word, TimeModeValue::Minute, QStringLiteral("単語練習１分")},
    }};
    if (view < ScoreTable::kFirstView || view > ScoreTable::kLastView)
        return nullptr;
    return &views[static_cast<size_t>(view - ScoreTable::kFirstView)];
}

// The index is not checked, so the course must exist in the chosen drill's own table.
QString courseName(Drill drill, int course)
{
    const auto index = static_cast<size_t>(course);
    return drill == Drill::Position ? KeyboardModel::RowGroups[index].listText.toString()
                                    : WordLists::Table[index].listName.toString();
}

// An empty field becomes a single blank here, whereas the cells of a skipped row stay entirely
// empty.
QString withBlank(const QString& text)
{
    return text + u' ';
}

} // namespace

QString ScoreTable::viewCaption(int16_t view)
{
    const ViewInfo* info = viewInfo(view);
    return info ? info->caption : QString();
}

// Only an unknown view gives nullopt. A user without any records still gets a table, with course
// names and empty result cells.
std::optional<ScoreTable> ScoreTable::load(const SettingsSnapshot& settings, const QString& user,
                                           int16_t view)
{
    const ViewInfo* info = viewInfo(view);
    if (!info)
        return std::nullopt;
    const DrillProfile& profile = profileOf(info->drill);

    ScoreTable table;
    table.user = user;
    table.totalHits = withBlank(QString::number(settings.ReadUserNumber(user, SettingNames::kTotalHit)));
    table.totalUses = withBlank(QString::number(settings.ReadUserNumber(user, SettingNames::kTotalUse)));
    table.caption = info->caption;

    // The position tables have eight courses: their ninth row keeps no name and no values.
    const QString section = profile.recordSection(info->mode, user);
    // The course count must not exceed kRows, since the row index is used unchecked.
    for (int course = 0; course < profile.courseCount; ++course) {
        ScoreRow& row = table.rows[static_cast<size_t>(course)];
        row.name = courseName(info->drill, course);
        const QString line = settings.ReadSetting(section, profile.recordKey(course), QStringLiteral("no"));
        // A line without four commas (the "no" of a missing key, or a hand-edited line) has no
        // fields to show: its cells stay empty and the row keeps its name.
        const auto fields = RecordLine::split(line);
        if (!fields)
            continue;
        row.hits = withBlank(fields->hits);
        row.misses = withBlank(fields->misses);
        row.score = withBlank(fields->score);
        // Date and time are taken over without the added blank.
        row.date = fields->dateText;
        row.time = fields->timeText;
    }
    return table;
}
