#pragma once

#include "coach/CoachEngine.h"
#include "practice/PracticeWindow.h"
#include "practice/RandomSource.h"

#include <memory>
#include <vector>

class QLabel;

// The window of one weak-key drill run: the Japanese drill's window with one more line, the keys
// the drill is aiming at, which the keyboard picture marks with a frame. The single keys of the
// position and word keys are shown as the item.
class Tmain4 final : public PracticeWindowFor<CoachView>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain4)

public:
    explicit Tmain4(AppServices& services, QWidget* parent = nullptr);
    ~Tmain4() override;

    void showItem(const QString& written, const QString& reading) override;
    void showGuide(const QString& guide) override;
    void showTypedPart(const QString& typedPart) override;
    void showMiss() override;
    void showHint(const QString& hint) override;
    void showFocus(const QString& text, const std::vector<int>& keys) override;

    const CoachEngine& engine() const { return *m_engine; }
    // The keys the picture marks, for tests.
    std::vector<int> markedKeys() const;

protected:
    void startRun() override;
    void judgeKey(QChar typed) override;
    KeyboardTarget keyboardTarget() const override;

private:
    QLabel* m_written = nullptr;
    QLabel* m_reading = nullptr;
    QLabel* m_guide = nullptr;
    QLabel* m_typed = nullptr;
    QLabel* m_focus = nullptr;
    QLabel* m_hint = nullptr;
    std::vector<QWidget*> m_marks; // by key index - 1: a frame over each key box, shown for the focus
    ClockSeededRandom m_random;
    std::unique_ptr<CoachEngine> m_engine;
};
