#pragma once

#include <QChar>
#include <QString>

#include <optional>

// What a screen reader or the program's own speech says of a drill's keys: the next key with its
// finger, and a miss with what was pressed and what is asked. The texts are short and spoken
// often, so they say the key first.
namespace KeyCue {

// A character as it is said: letters and digits as they are, signs and kana marks by name (a
// synthesizer reads "," or "゛" as nothing or as something else), the blank as スペース.
QString keyName(QChar character);

// 左手の小指 .. 右手の小指 for the fingers 0..9 of KeyboardModel; empty for none.
QString fingerName(std::optional<int> finger);

// 「次は J、右手の人差し指」; with a Shift state 「…、シフトなし」 or 「…、シフトあり」. The key is
// what to press, already spoken (keyName, or a kana and its key).
QString next(const QString& key, std::optional<int> finger, std::optional<bool> shift = std::nullopt);

// 「ミス、押したのは K。次は J、右手の人差し指」: the pressed key's name and the cue of what is asked.
QString miss(const QString& pressed, const QString& nextCue);

} // namespace KeyCue
