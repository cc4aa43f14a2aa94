#include "word/WordSetup.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "practice/TimeModeChoice.h"
#include "word/WordLists.h"

namespace {

const QString kTitle = QStringLiteral("単語練習");

} // namespace

WordSetup::WordSetup(AppState& state, MessageBoxes& boxes) : m_state(state), m_boxes(boxes) {}

WordSetupOutcome WordSetup::Start(const QString& selectedList, const QString& timeModeText)
{
    const WordLists::WordListFile* chosen = nullptr;
    for (const WordLists::WordListFile& list : WordLists::Table) {
        if (list.listName == selectedList) {
            chosen = &list;
            break;
        }
    }
    // The dialog lists only the list names, so any other text can only mean nothing is chosen.
    if (!chosen) {
        m_boxes.warning(QStringLiteral("練習したい単語を") + m_state.CrLf + QStringLiteral("選んでください"),
                        kTitle);
        return WordSetupOutcome::NoListChosen;
    }

    // A drill on no words could ask for nothing: the user is told which file is at fault and may
    // choose another list. Nothing changes, so the last run's choice still stands.
    const WordLists::WordListLoad load =
        WordLists::LoadWordList(WordLists::ListFolder(m_state, chosen->index), chosen->index, m_state);
    if (load.status != WordLists::WordListStatus::Loaded) {
        const QString fileName = chosen->fileName.toString();
        const QString problem = load.status == WordLists::WordListStatus::Missing
                                    ? QStringLiteral("単語ファイルが見つかりません")
                                    : QStringLiteral("単語ファイルに練習できる単語がありません");
        m_boxes.warning(problem + m_state.CrLf + fileName, kTitle);
        return WordSetupOutcome::ListNotUsable;
    }

    m_state.FirstKey = 0;
    m_state.LastKey = load.lastIndex;
    m_state.CourseNo = static_cast<int16_t>(chosen->index);
    TimeModeChoice::apply(timeModeText, m_state.TimeMode);
    return WordSetupOutcome::Confirmed;
}
