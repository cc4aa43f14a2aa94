#include "look/BevelDialog.h"

#include "look/Bevel.h"

#include <QPainter>

BevelDialog::BevelDialog(QWidget* parent) : QWidget(parent) {}

void BevelDialog::setBevels(std::vector<FramedControl> bevels)
{
    m_bevels = std::move(bevels);
    update();
}

void BevelDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    DrawSurface surface(painter, *this);
    for (const FramedControl& framed : m_bevels) {
        if (framed.control)
            DrawBevel(surface, *framed.control, framed.depth);
    }
}

void BevelDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
