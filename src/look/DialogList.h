#pragma once

#include <QListWidget>

// The list box of the dialogs. A double click anywhere in it, on an entry or on its empty part,
// is the list's double click: the dialog then acts on whatever is selected, or finds nothing.
class DialogList final : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

    // Cuts the list's height down to the whole rows that fit in it, so that no row shows in half
    // (its items must be there, in the list's font).
    void showWholeRows();

Q_SIGNALS:
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
