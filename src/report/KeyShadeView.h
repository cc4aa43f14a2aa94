#pragma once

#include "report/ReportFigures.h"

#include <QWidget>

class QPainter;

// The keyboard as the practice windows draw it, each key shaded by its miss rate: white for no
// misses, deeper red for more, grey for a key not asked for. Keys shaded by speed (WeakKeys::bySpeed)
// are white at the learner's median time or faster and deeper blue up to twice it, grey without a
// time. Also drawn onto the printed page.
class KeyShadeView final : public QWidget
{
    Q_OBJECT

public:
    explicit KeyShadeView(QWidget* parent = nullptr);

    void setWeakKeys(const WeakKeys& weak);

    // Draws the keyboard as large as fits into area, keeping its proportions.
    static void paintKeyboard(QPainter& painter, const QRectF& area, const WeakKeys& weak);
    // The colour of a key missed at that rate; grey when it was never asked for.
    static QColor shade(const KeyRate& rate);
    static QColor speedShade(const KeyRate& rate, double medianMs);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeakKeys m_weak;
};
