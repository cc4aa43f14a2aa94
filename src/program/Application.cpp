#include "program/Application.h"

#include "app/DataFolder.h"
#include "app/JapaneseFont.h"
#include "app/Startup.h"
#include "app/ToolkitTexts.h"
#include "app/Ttitle.h"
#include "look/AssetImages.h"
#include "options/OptionsStore.h"
#include "program/ProgramWindows.h"

Application::Application(int& argc, char** argv, const QString& dataFolder)
    : m_qt(argc, argv), m_programFolder(Startup::programFilesFolder(QCoreApplication::applicationDirPath()))
{
    m_state.DataDirChosen = DataFolder::chosen(dataFolder);
    ToolkitTexts::install(m_qt);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kibarin.Kibarin"));
    JapaneseFont::install();
    QApplication::setWindowIcon(AssetImages(m_programFolder).windowIcon());
    ProgramWindows::registerAll(m_flow, m_services, m_historyEraser);
}

Application::~Application()
{
    // The windows that are still open go before the stores they refer to.
    m_title.reset();
    m_flow.deleteOpenWindows();
}

int Application::run()
{
    m_title = std::make_unique<Ttitle>(m_services, m_programFolder);
    // The start-up in the title window has fixed the data folder, where the options are kept.
    OptionsStore::load(m_state);
    // Runs that an earlier program run could not write into the history wait no longer than this.
    m_history.deliverPending();
    ProgramWindows::attachTitle(m_flow, *m_title);
    m_title->show();
    return m_qt.exec();
}
