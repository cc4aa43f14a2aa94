#pragma once

#include "practice/PracticeWindow.h"
#include "practice/RandomSource.h"

#include <memory>

class GuideLines;
class JapaneseEngine;
class ShiftKeyBox;

// The window of one Japanese drill run: the item as written, its reading, the guide of keys with
// what has been typed of it under it, the counters and the keyboard with the next key and finger
// lit, Shift beside it when the next key needs it (in かな, the keyboard shows the kana legends).
// The written item and its reading are fitted to their lines: a smaller font, down to a readable
// one, then two lines.
class Tmain3 final : public PracticeWindowFor<JapaneseView>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain3)

public:
    explicit Tmain3(AppServices& services, QWidget* parent = nullptr);
    ~Tmain3() override;

    void showItem(const QString& written, const QString& reading) override;
    void showGuide(const QString& guide) override;
    void showTypedPart(const QString& typedPart) override;
    void showMiss() override;
    void showHint(const QString& hint) override;

    const JapaneseEngine& engine() const { return *m_engine; }
    const GuideLines& guideLines() const { return *m_lines; }
    // The two Shift keys, left and right.
    const ShiftKeyBox& shiftKey(bool right) const { return *(right ? m_rightShift : m_leftShift); }

    // The font sizes a line starts from and may go down to.
    static constexpr int kWrittenPoints = 18;
    static constexpr int kReadingPoints = 12;
    static constexpr int kSmallestPoints = 9;

protected:
    void startRun() override;
    void judgeKey(QChar typed) override;
    KeyboardTarget keyboardTarget() const override;
    QString nextKeyCue() const override;
    QString pressedKeyName(QChar typed) const override;

private:
    void showShift();

    QLabel* m_written = nullptr;
    QLabel* m_reading = nullptr;
    QLabel* m_hint = nullptr;
    GuideLines* m_lines = nullptr;
    ShiftKeyBox* m_leftShift = nullptr;
    ShiftKeyBox* m_rightShift = nullptr;
    QString m_fullGuide;
    ClockSeededRandom m_random;
    // Held apart so that the judges' headers stay out of this one.
    std::unique_ptr<JapaneseEngine> m_engine;
};
