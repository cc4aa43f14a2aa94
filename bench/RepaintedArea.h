#pragma once

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// The pixels of a window repainted: every paint event of the window and its children, mapped into
// the window and united, so that a pixel a label paints over the window's own background counts
// once, as the desktop sees the window's damage.
class RepaintedArea final : public QObject
{
public:
    explicit RepaintedArea(QWidget& window) : m_window(window)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~RepaintedArea() override { QApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(RepaintedArea)

    void reset() { m_region = QRegion(); }
    const QRegion& region() const { return m_region; }
    double pixels() const
    {
        double area = 0;
        for (const QRect& rect : m_region)
            area += double(rect.width()) * rect.height();
        return area;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == &m_window || m_window.isAncestorOf(widget))
                m_region +=
                    static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(&m_window, QPoint()));
        }
        return false;
    }

private:
    QWidget& m_window;
    QRegion m_region;
};
