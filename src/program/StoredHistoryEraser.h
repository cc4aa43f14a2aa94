#pragma once

#include "options/HistoryEraser.h"

class HistoryStore;

// The options dialog's "履歴を消去" carried out on the history file.
class StoredHistoryEraser final : public HistoryEraser
{
public:
    explicit StoredHistoryEraser(HistoryStore& history) : m_history(history) {}

    EraseResult eraseUser(const QString& userName) override;

private:
    HistoryStore& m_history;
};
