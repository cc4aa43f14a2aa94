#include "look/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace AccessibleRoles {

namespace {

const char* const kRoleProperty = "kibarinAccessibleRole";
const char* const kNoteProperty = "kibarinAccessibleNote";

// A note: an alert whose name is the label's text (rich text as the reader would hear it).
class NoteAccessible final : public QAccessibleWidget
{
public:
    explicit NoteAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto* label = static_cast<const QLabel*>(widget());
        if (!label->accessibleName().isEmpty())
            return label->accessibleName();
        QTextDocument document;
        document.setHtml(label->text());
        return label->textFormat() == Qt::PlainText ? label->text() : document.toPlainText();
    }
};

QAccessibleInterface* ownRoles(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (widget->property(kNoteProperty).toBool()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            return new NoteAccessible(label);
    }
    const QVariant role = widget->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    // A window of the program's own class, not one of the toolkit's (message boxes, file dialogs).
    if (widget->isWindow() && !className.startsWith(u'Q'))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(&ownRoles);
    installed = true;
}

void set(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(kRoleProperty, int(role));
}

} // namespace AccessibleRoles

namespace AccessibleRoles {

void setNote(QLabel& note)
{
    note.setProperty(kNoteProperty, true);
}

void announce(QLabel& note)
{
    // Shown again, the alert is said: a reader does not follow a label's text as it changes.
    if (note.text().isEmpty() || !note.window()->isVisible() || note.isHidden())
        return;
    QAccessibleEvent shown(&note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent alert(&note, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace AccessibleRoles
