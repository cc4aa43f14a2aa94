#include "look/DialogList.h"

#include <algorithm>

#include <QMouseEvent>

void DialogList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The list selects the entry under the pointer first, so the dialog sees the new selection.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT listDoubleClicked();
}

void DialogList::showWholeRows()
{
    const int row = count() > 0 ? sizeHintForRow(0) : 0;
    if (row <= 0)
        return;
    const int frame = 2 * frameWidth();
    const int rows = std::max(1, (height() - frame) / row);
    resize(width(), rows * row + frame);
}
