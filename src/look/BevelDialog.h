#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

// A framed control of a dialog: the control, placed directly on the dialog, and the depth of
// its bevel (negative or 0 sunken, positive raised).
struct FramedControl
{
    QPointer<QWidget> control;
    int16_t depth = -3;
};

// Base of the dialogs and the score window, which draw a bevel around some of their controls
// every time they are painted. The background is the window's palette (see WindowLook); the
// bevels are drawn over it in the order given, and a resize repaints them. A control that has
// been deleted is skipped.
//     setBevels({{List1, -3}, {Combo1, -3}});
class BevelDialog : public QWidget
{
    Q_OBJECT

public:
    explicit BevelDialog(QWidget* parent = nullptr);

    void setBevels(std::vector<FramedControl> bevels);
    const std::vector<FramedControl>& bevels() const { return m_bevels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<FramedControl> m_bevels;
};
