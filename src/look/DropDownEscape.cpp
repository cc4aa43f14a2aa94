#include "look/DropDownEscape.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace {

class ListFirst final : public QObject
{
public:
    explicit ListFirst(QWidget& window) : QObject(&window), m_window(&window)
    {
        qApp->installEventFilter(this);
    }
    ~ListFirst() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(ListFirst)

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* popup = QApplication::activePopupWidget();
        if (key->key() != Qt::Key_Escape || !popup || !belongsToWindow(*popup))
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken as a key for the list, so that no shortcut of the window fires on it.
            event->accept();
            return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
            combo->hidePopup();
        else
            popup->close();
        return true;
    }

private:
    // A list is a window of its own, made a child of its control on the window.
    bool belongsToWindow(const QWidget& popup) const
    {
        for (const QWidget* owner = popup.parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == m_window)
                return true;
        }
        return false;
    }

    QPointer<QWidget> m_window;
};

} // namespace

namespace DropDownEscape {

void guard(QWidget& window)
{
    new ListFirst(window);
}

} // namespace DropDownEscape
