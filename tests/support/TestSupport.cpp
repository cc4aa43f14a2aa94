#include "support/TestSupport.h"

#include "settings/Cp932.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

BoxAnswer FakeMessageBoxes::show(const MessageBoxRequest& request)
{
    shown.append(request);
    if (whileOpen)
        whileOpen(request);
    if (request.buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return answers.isEmpty() ? request.defaultAnswer : answers.takeFirst();
}

namespace TestSupport {

QByteArray cp932(const QString& text)
{
    return Cp932::encode(text).value();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

bool placeOddFile(const QString& path, OddFile kind)
{
    const QByteArray native = QFile::encodeName(path);
    QFile::remove(path);
    switch (kind) {
    case OddFile::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case OddFile::LinkToDevZero:
        return ::symlink("/dev/zero", native.constData()) == 0;
    case OddFile::Folder:
        return ::mkdir(native.constData(), 0755) == 0;
    }
    return false;
}

QString builtAppDir()
{
    return qEnvironmentVariable("KIBARIN_APP_DIR") + QLatin1Char('/');
}

bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (QTest::qWaitForWindowActive(&window))
        return true;
    qWarning("the window %s did not become active", qPrintable(window.objectName()));
    return false;
}

QStringList childrenOutside(const QWidget& window, int bevel)
{
    QStringList outside;
    for (const QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!window.rect().contains(child->geometry().adjusted(-bevel, -bevel, bevel, bevel)))
            outside.append(child->objectName());
    }
    return outside;
}

QString labelText(const QWidget* window, const char* name)
{
    const auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

void deleteAllWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window deleted with its parent is gone before its turn comes.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : std::as_const(windows))
        delete window.data();
}

void typeToFocus(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace TestSupport
