/*
 * Turns a stored assignment into a run that is ready to start: the time mode index becomes its
 * text, then the drill decides which setup object is run with it. Each setup is a temporary that
 * works on the shared AppState and MessageBoxes, and its practice window is named only when the
 * setup answers Confirmed.
 */
#include "assignments/AssignmentStart.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "japanese/JapaneseList.h"
#include "japanese/JapaneseSetup.h"
#include "position/PositionSetup.h"
#include "practice/KeyboardModel.h"
#include "practice/TimeModeChoice.h"
#include "word/WordLists.h"
#include "word/WordSetup.h"

namespace AssignmentStart {

std::optional<WindowId> prepare(AppState& state, MessageBoxes& boxes, const Assignment& assignment)
{
    const QStringList& modes = TimeModeChoice::texts();
    // Checked before any setup runs, since the index is used to read the list; with 4 texts only 0
    // to 3 would pass.
    if (assignment.timeMode < 0 || assignment.timeMode >= modes.size())
        return std::nullopt;
    const QString mode = modes[assignment.timeMode];
    const auto notHere = [&] {
        boxes.warning(QStringLiteral("この課題の練習はこの版のプログラムにありません"),
                      QStringLiteral("課題"));
        return std::nullopt;
    };
    switch (assignment.drill) {
    case Drill::Position:
        // Here course is a position in RowGroups, so it is checked before the cast to size_t,
        // which would turn -1 into a huge index.
        if (assignment.course < 0 || assignment.course >= int(KeyboardModel::RowGroups.size()))
            return notHere();
        if (PositionSetup(state, boxes)
                .ConfirmPositionSetup(KeyboardModel::RowGroups[size_t(assignment.course)].listText.toString(),
                                      mode) != SetupOutcome::Confirmed)
            return std::nullopt;
        return WindowId::PositionRun;
    case Drill::Word:
        // For words, course is compared with each entry's index field, not with its place in the
        // table; the first match decides.
        for (const WordLists::WordListFile& list : WordLists::Table)
            if (list.index == assignment.course)
                return WordSetup(state, boxes).Start(list.listName.toString(), mode) ==
                               WordSetupOutcome::Confirmed
                           ? std::optional<WindowId>(WindowId::WordRun)
                           : std::nullopt;
        return notHere();
    case Drill::Japanese:
        if (JapaneseSetup(state, boxes).Start(assignment.listName, assignment.inputWay, mode) !=
            JapaneseSetupOutcome::Confirmed)
            return std::nullopt;
        return WindowId::JapaneseRun;
    case Drill::Coach: // no assignment names the weak-key drill
        break;
    }
    return notHere();
}

} // namespace AssignmentStart
