#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The version window: not modal, a small tool caption with a close box only. Enter presses its
// OK button; it has no cancel button, so Esc leaves it open.
class Tabout final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tabout)

public:
    // programFolder ends in '/'; the icon is looked for in its assets folder.
    explicit Tabout(const QString& programFolder, QWidget* parent = nullptr);

private:
    void Command1_Click();

    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_image1 = nullptr;
    QPushButton* m_command1 = nullptr;
};
