#pragma once

#include <QListWidget>

// The list box of the dialogs. A double click anywhere in it, on an entry or on its empty part,
// is the list's double click: the dialog then acts on whatever is selected, or finds nothing.
class DialogList final : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

Q_SIGNALS:
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
