/*
 * Turns the two texts of the setup dialog into the settings of a position run. The group text is
 * looked up in the row-group table, whose entry gives the key range and whose index gives the
 * course.
 */
#include "position/PositionSetup.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "practice/KeyboardModel.h"
#include "practice/TimeModeChoice.h"

PositionSetup::PositionSetup(AppState& state, MessageBoxes& boxes) : m_state(state), m_boxes(boxes) {}

SetupOutcome PositionSetup::ConfirmPositionSetup(const QString& selectedGroup, const QString& timeModeText)
{
    const KeyboardModel::RowGroup* chosen = nullptr;
    // Counts the entries passed before the match: "上一段" is the second one, so it gives course 1
    // with keys 14..25.
    int course = 0;
    for (const KeyboardModel::RowGroup& group : KeyboardModel::RowGroups) {
        if (group.listText == selectedGroup) {
            chosen = &group;
            break;
        }
        ++course;
    }
    // The list holds only the row-group texts, so anything else can only mean nothing is chosen.
    if (!chosen) {
        m_boxes.warning(QStringLiteral("練習したいポジションを") + m_state.CrLf +
                            QStringLiteral("選んでください"),
                        QStringLiteral("練習ポジション"));
        return SetupOutcome::NoGroupChosen;
    }
    // Written only after a match, so the warning path leaves the earlier settings as they were.
    m_state.FirstKey = chosen->FirstKey;
    m_state.LastKey = chosen->LastKey;
    m_state.CourseNo = static_cast<int16_t>(course);
    TimeModeChoice::apply(timeModeText, m_state.TimeMode);
    return SetupOutcome::Confirmed;
}
