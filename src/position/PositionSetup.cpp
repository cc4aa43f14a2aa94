#include "position/PositionSetup.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "practice/KeyboardModel.h"

PositionSetup::PositionSetup(AppState& state, MessageBoxes& boxes) : m_state(state), m_boxes(boxes) {}

const QStringList& PositionSetup::timeModeTexts()
{
    static const QStringList texts{QStringLiteral("３０秒モード"), QStringLiteral("１分モード"),
                                   QStringLiteral("無制限")};
    return texts;
}

SetupOutcome PositionSetup::ConfirmPositionSetup(const QString& selectedGroup, const QString& timeModeText)
{
    const KeyboardModel::RowGroup* chosen = nullptr;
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
    m_state.FirstKey = chosen->FirstKey;
    m_state.LastKey = chosen->LastKey;
    m_state.CourseNo = static_cast<int16_t>(course);

    // An edited text that names no mode keeps the mode of the last run set up.
    const qsizetype mode = timeModeTexts().indexOf(timeModeText);
    if (mode >= 0)
        m_state.TimeMode = static_cast<int16_t>(mode);
    return SetupOutcome::Confirmed;
}
