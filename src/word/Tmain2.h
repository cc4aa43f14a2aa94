#pragma once

#include "practice/PracticeWindow.h"
#include "practice/RandomSource.h"
#include "word/WordEngine.h"

// The window of one word drill run: the word to type with the part already typed under it, the
// counters and the keyboard with the key and finger of the next character lit.
class Tmain2 final : public PracticeWindowFor<WordView>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain2)

public:
    explicit Tmain2(AppServices& services, QWidget* parent = nullptr);
    ~Tmain2() override;

    void showWord(const QString& word) override;
    void showTypedPart(const QString& typedPart) override;

protected:
    void startRun() override;
    void judgeKey(QChar typed) override;
    KeyboardTarget keyboardTarget() const override;

private:
    QLabel* m_label1 = nullptr;
    QLabel* m_label13 = nullptr;
    ClockSeededRandom m_random;
    WordEngine m_engine;
};
