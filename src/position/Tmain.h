#pragma once

#include "position/PositionEngine.h"
#include "practice/PracticeWindow.h"
#include "practice/RandomSource.h"

// The window of one position drill run: the character to type, the counters and the keyboard
// with the target key and its finger lit.
class Tmain final : public PracticeWindowFor<PositionView>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain)

public:
    explicit Tmain(AppServices& services, QWidget* parent = nullptr);
    ~Tmain() override;

    void showTargetCharacter(const QString& character) override;

protected:
    void startRun() override;
    void judgeKey(QChar typed) override;
    KeyboardTarget keyboardTarget() const override;

private:
    QLabel* m_label1 = nullptr;
    ClockSeededRandom m_random;
    PositionEngine m_engine;
};
