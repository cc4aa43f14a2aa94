#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPushButton;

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
// A dialog centres itself on the screen when it is first shown. Enter or Return that a control
// passes on presses the default button, Escape the cancel button, where the dialog names one;
// Escape in an open drop-down list closes only the list (DropDownEscape).
// The dialogs have no close box: a close asked for by the window system (Alt+F4) presses the
// cancel button instead, so the program cannot lose its last visible window by it.
class BevelDialog : public QWidget
{
    Q_OBJECT

public:
    explicit BevelDialog(QWidget* parent = nullptr);

    void setBevels(std::vector<FramedControl> bevels);
    const std::vector<FramedControl>& bevels() const { return m_bevels; }

protected:
    // The dialogs' frame: a caption but no control box, a fixed size from the outer size, the
    // dialog grey (WindowLook::setUpWindow).
    void setUpFrame(const QString& caption, QSize outerSize);
    // Also makes the button the default one, drawn as such.
    void setDefaultButton(QPushButton* button);
    void setCancelButton(QPushButton* button);
    // Closes the dialog on the program's own account, on the way to the next window.
    void closeDialog();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<FramedControl> m_bevels;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QPushButton> m_cancelButton;
    bool m_shown = false;
    bool m_closingOnPurpose = false;
};
