#include "app/Application.h"

#include "app/JapaneseFont.h"
#include "app/Tmenu1.h"
#include "app/Ttitle.h"
#include "position/Tmain.h"
#include "position/Tpoji.h"
#include "scores/Tsmode.h"
#include "users/Tset.h"
#include "users/UserSel.h"
#include "word/Tmain2.h"
#include "word/Ttango.h"

#include <QIcon>

Application::Application(int& argc, char** argv) : m_qt(argc, argv)
{
    QApplication::setQuitOnLastWindowClosed(true);
    JapaneseFont::install();
    QApplication::setWindowIcon(
        QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icon.png")));
    registerWindows();
}

Application::~Application()
{
    // The windows that are still open go before the stores they refer to.
    m_title.reset();
    m_flow.deleteOpenWindows();
}

void Application::registerWindows()
{
    // One line per window that the flow can go on to.
    add<UserSel>(WindowId::UserSelection);
    add<Tset>(WindowId::Registration);
    add<Tmenu1>(WindowId::PracticeMenu);
    add<Tpoji>(WindowId::PositionSetup);
    add<Tmain>(WindowId::PositionRun);
    add<Ttango>(WindowId::WordSetup);
    add<Tmain2>(WindowId::WordRun);
    // The score table is made by the selection dialog, which it stays above.
    add<Tsmode>(WindowId::ScoreSelection);
}

int Application::run()
{
    m_title = std::make_unique<Ttitle>(m_services, QCoreApplication::applicationDirPath());
    m_flow.setTitleWindow(m_title.get());
    QObject::connect(m_title.get(), &Ttitle::endProgramRequested, &WindowFlow::endProgram);
    m_title->show();
    return m_qt.exec();
}
