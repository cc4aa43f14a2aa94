#include "look/DialogList.h"

#include <QMouseEvent>

void DialogList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The list selects the entry under the pointer first, so the dialog sees the new selection.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT listDoubleClicked();
}
