#pragma once

#include <QWidget>

// A Shift key beside the keyboard picture, drawn as the picture's keys are: a white-edged cap on
// black, filled yellow while the next key needs Shift (the other hand's Shift, as touch typists
// hold it). Repaints only when it changes.
class ShiftKeyBox final : public QWidget
{
public:
    ShiftKeyBox(QWidget* parent, const QString& name, const QRect& geometry);

    void setLit(bool lit);
    bool isLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lit = false;
};
