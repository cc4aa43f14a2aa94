#pragma once

#include <QString>

#include <cstdint>

// What the drill engines ask their practice window to show. Numbers come as plain values; the
// window shows them as decimal text with no leading blank.
class PracticeView
{
public:
    virtual ~PracticeView() = default;
    virtual void showUser(const QString& name) = 0;
    virtual void showTotalHits(int32_t totalHits) = 0;
    virtual void showTotalUses(int32_t totalUses) = 0;
    virtual void showHits(int16_t hits) = 0;
    virtual void showMisses(int16_t misses) = 0;
    virtual void beep() = 0;
};

class PositionView : public PracticeView
{
public:
    virtual void showTargetCharacter(const QString& character) = 0;
};

class WordView : public PracticeView
{
public:
    virtual void showWord(const QString& word) = 0;
    virtual void showTypedPart(const QString& typedPart) = 0;
};

class JapaneseView : public PracticeView
{
public:
    // The item as written and its reading in kana.
    virtual void showItem(const QString& written, const QString& reading) = 0;
    // The keys to type: the spelling followed (romaji) or each kana with its keys (kana).
    virtual void showGuide(const QString& guide) = 0;
    // What has been typed of the guide, blank-padded to stand under it.
    virtual void showTypedPart(const QString& typedPart) = 0;
    // A wrong key: the guide's next key is marked until the guide or the typed part comes again.
    virtual void showMiss() = 0;
    // One line telling why keys are missed (an input way other than the one chosen); empty clears it.
    virtual void showHint(const QString& hint) = 0;
};
