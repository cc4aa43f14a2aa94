#pragma once

#include "practice/PracticeWindow.h"
#include "practice/RandomSource.h"

#include <memory>

class JapaneseEngine;

// The window of one Japanese drill run: the item as written, its reading, the guide of keys with
// what has been typed of it under it, the counters and the keyboard with the next key and finger
// lit (in かな, the keyboard shows the kana legends).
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

    const JapaneseEngine& engine() const { return *m_engine; }

protected:
    void startRun() override;
    void judgeKey(QChar typed) override;
    KeyboardTarget keyboardTarget() const override;
    QString nextKeyCue() const override;
    QString pressedKeyName(QChar typed) const override;

private:
    QLabel* m_written = nullptr;
    QLabel* m_reading = nullptr;
    QLabel* m_guide = nullptr;
    QLabel* m_typed = nullptr;
    QString m_fullGuide; // the whole guide; the label shows the part around what is being typed
    ClockSeededRandom m_random;
    // Held apart so that the judges' headers stay out of this one.
    std::unique_ptr<JapaneseEngine> m_engine;
};
