#pragma once

#include <QString>

struct AppState;
class MessageBoxes;

// What starting the word drill from its setup dialog led to.
enum class WordSetupOutcome
{
    NoListChosen,  // the warning was shown; the dialog stays open with the focus on the list
    ListNotUsable, // the list's file is missing or holds no word; told, nothing changed
    Confirmed,     // words loaded, range, course and time mode set; the practice window comes next
};

// The word drill setup dialog's decision, apart from its controls: the chosen list is loaded from
// its folder (WordLists::ListFolder) into WordList and sets the range of words and the course; the combo's
// text sets TimeMode.
class WordSetup
{
public:
    WordSetup(AppState& state, MessageBoxes& boxes);

    WordSetupOutcome Start(const QString& selectedList, const QString& timeModeText);

private:
    AppState& m_state;
    MessageBoxes& m_boxes;
};
