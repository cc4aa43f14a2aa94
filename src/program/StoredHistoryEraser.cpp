#include "program/StoredHistoryEraser.h"

#include "history/HistoryStore.h"

EraseResult StoredHistoryEraser::eraseUser(const QString& userName)
{
    switch (m_history.eraseUser(userName).status) {
    case HistoryStatus::Written:
    // Without a data folder no history was ever written, so none of the user's is left.
    case HistoryStatus::NotKept:
        return EraseResult::Erased;
    case HistoryStatus::Pending:
        return EraseResult::StillInFile;
    case HistoryStatus::Failed:
        break;
    }
    return EraseResult::Failed;
}
