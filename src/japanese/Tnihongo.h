#pragma once

#include "practice/SetupDialog.h"

class QRadioButton;

// The Japanese drill's setup dialog: which list to practise, typed in ローマ字 or in かな, and for
// how long. The input way stands between the list and the time mode, and starts as it was last
// chosen in this program run; the rest behaves as in the other drills' setup dialogs.
class Tnihongo final : public SetupDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tnihongo)

public:
    explicit Tnihongo(AppServices& services, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start() override;
    bool listKeyPress(const QKeyEvent& key) override;
    int inputWay() const;
    void focusInputWay();

    QRadioButton* m_romaji = nullptr;
    QRadioButton* m_kana = nullptr;
};
