/*
 * Draws a Shift key cap whose fill and letter colours follow one flag; setLit changes the flag and
 * schedules the repaint that paintEvent carries out.
 */
#include "japanese/ShiftKeyBox.h"

#include <QPainter>

ShiftKeyBox::ShiftKeyBox(QWidget* parent, const QString& name, const QRect& geometry) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    // Holds only because paintEvent fills the whole rectangle first; Qt no longer clears the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Shift キー"));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
}

void ShiftKeyBox::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void ShiftKeyBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect cap = rect().adjusted(2, 2, -3, -3);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(m_lit ? QColor(0xFF, 0xFF, 0x00) : QColor(Qt::black));
    // The half-pixel shift centres the one-pixel pen on whole pixels, keeping the straight edges
    // sharp.
    painter.drawRoundedRect(QRectF(cap).adjusted(0.5, 0.5, 0.5, 0.5), 4, 4);
    painter.setPen(m_lit ? Qt::black : Qt::white);
    painter.drawText(cap, Qt::AlignCenter, QStringLiteral("Shift"));
}
