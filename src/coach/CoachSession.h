#pragma once

#include "coach/WeaknessModel.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

struct AppState;
class HistoryStore;

// What the weak-key drill reads before a run: the learner's model of one family from the history,
// and for ローマ字 and かな the items of every Japanese list (the learner's own included) with the
// physical keys each reading needs.
namespace CoachSession {

// The family's model from the user's latest WeaknessModel::kRunsRead runs (every drill's runs of
// that family); finished.
WeaknessModel modelOf(HistoryStore& history, const QString& user, KeyFamily family);

struct Items
{
    QList<QPair<QString, QString>> items; // written, reading
    std::vector<std::vector<int>> keys;   // the key of every keystroke of each reading
};
// Every item of every list that can be typed in the family's way (none for Keys).
Items itemsOf(const AppState& state, KeyFamily family);
// Every word of every word list (the registered one the user's own) whose characters are all on
// keys, with the key of each character.
Items wordsOf(const AppState& state);
// The keys typed for one reading: the romaji guide's characters, or the kana strokes' keys.
std::vector<int> keysOfReading(const QString& reading, KeyFamily family, const AppState& state);

// A key as the learner reads it in the family: its character, its ローマ字 letter or its kana.
QString keyName(int key, KeyFamily family);
// 「いま重点的に練習しているキー: ろ ー ゃ」, or what is done while there is no focus.
QString focusText(const std::vector<int>& focus, KeyFamily family, bool hasHistory);

// The courses as the setup dialog lists them: the families in KeyFamily order, then words.
QStringList familyNames();

} // namespace CoachSession
