/*
 * An event filter that sees Escape ahead of the receiving widget and, while a popup is active,
 * spends it on that popup. Qt sends a ShortcutOverride before the KeyPress: the first is only
 * claimed, the second closes the popup.
 */
#include "look/DropDownEscape.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace {

class ListFirst final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* popup = QApplication::activePopupWidget();
        if (key->key() != Qt::Key_Escape || !popup)
            return QObject::eventFilter(watched, event);
        // Taken as a key for the list, so that no shortcut of the window fires on it.
        event->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        // A combo box is closed through hidePopup, so that it knows its list is gone.
        if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
            combo->hidePopup();
        else
            popup->close();
        return true;
    }
};

} // namespace

namespace DropDownEscape {

void install(QApplication& application)
{
    application.installEventFilter(new ListFirst(&application));
}

} // namespace DropDownEscape
