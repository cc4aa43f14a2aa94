#pragma once

#include <QString>

struct AppState;
class MessageBoxes;

// What starting the Japanese drill from its setup dialog led to.
enum class JapaneseSetupOutcome
{
    NoListChosen,  // told; the dialog stays open with the focus on the list
    ListNotUsable, // the list's file is missing, not text or holds no item; told, nothing changed
    Confirmed,     // items loaded, list, input way and time mode set; the practice window comes next
};

// The Japanese drill setup dialog's decision, apart from its controls: the chosen list is read
// (the shipped ones from the program folder, 登録日本語 from the data folder) into JapaneseItems.
class JapaneseSetup
{
public:
    JapaneseSetup(AppState& state, MessageBoxes& boxes);

    // inputWay 0 ローマ字, 1 かな.
    JapaneseSetupOutcome Start(const QString& selectedList, int inputWay, const QString& timeModeText);

    // The file a list is read from; empty for a name no list has.
    static QString listPath(const AppState& state, const QString& listName);

    // A run's course is its list and input way together, as the history and the report tell
    // the runs apart: list index * 2 + input way.
    static int courseCount();
    static QString courseName(int course);

private:
    AppState& m_state;
    MessageBoxes& m_boxes;
};
