#include "look/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace AccessibleRoles {

namespace {

const char* const kRoleProperty = "kibarinAccessibleRole";

QAccessibleInterface* ownRoles(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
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
