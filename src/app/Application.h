/*
 * Holds the toolkit's application object and runs its event loop.
 */
#pragma once

#include <QApplication>

class Application
{
public:
    Application(int& argc, char** argv);
    int run();

private:
    QApplication m_qt;
};
