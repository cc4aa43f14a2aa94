#pragma once

#include <QString>

struct AppState;
class MessageBoxes;

// What confirming the position drill's setup dialog led to.
enum class SetupOutcome
{
    NoGroupChosen, // the warning was shown; the dialog stays open with the focus on the list
    Confirmed,     // range, course and time mode are set; the practice window comes next
};

// The setup dialog's decision, apart from its controls: the chosen row group sets the range of
// targets and the course, the time-mode text sets TimeMode.
class PositionSetup
{
public:
    PositionSetup(AppState& state, MessageBoxes& boxes);

    SetupOutcome ConfirmPositionSetup(const QString& selectedGroup, const QString& timeModeText);

private:
    AppState& m_state;
    MessageBoxes& m_boxes;
};
