#include "app/Application.h"

#include <QWidget>

Application::Application(int& argc, char** argv) : m_qt(argc, argv) {}

int Application::run()
{
    QWidget title;
    title.setWindowTitle(QStringLiteral("Kibarin  Ver 0.54"));
    title.show();
    return m_qt.exec();
}
