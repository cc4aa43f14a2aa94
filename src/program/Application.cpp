#include "program/Application.h"

#include "app/DataFolder.h"
#include "look/JapaneseFont.h"
#include "app/Startup.h"
#include "app/ToolkitTexts.h"
#include "look/AccessibleRoles.h"
#include "look/DropDownEscape.h"
#include "app/Ttitle.h"
#include "look/AssetImages.h"
#include "history/PendingDelivery.h"
#include "history/PostgresConnection.h"
#include "history/PostgresRunBackend.h"
#include "options/OptionsStore.h"
#include "options/ServerOptions.h"
#include "options/ServerPassword.h"
#include "program/ProgramWindows.h"

#include <QPointer>
#include <QThread>

#include <memory>

namespace {

// Opens the history server once on a worker thread, for no window waits on the network; `then`
// is given what came back on the main thread, unless `context` has gone by then.
void checkServerOffThread(const AppState& state, QObject* context,
                          std::function<void(const PostgresCheck&)> then)
{
    const PostgresAddress address = PostgresAddresses::parse(state.HistoryServer).address;
    const QString password = state.HistoryServerPassword;
    auto result = std::make_shared<PostgresCheck>();
    QThread* worker = QThread::create(
        [address, password, result] { *result = PostgresConnection(address, password).open(); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, context,
                     [result, then = std::move(then)] { then(*result); });
    worker->start();
}

} // namespace

Application::Application(int& argc, char** argv, const QString& dataFolder, const QString& historyDb,
                         const QString& className)
    : m_qt(argc, argv), m_programFolder(Startup::programFilesFolder(QCoreApplication::applicationDirPath()))
{
    m_state.DataDirChosen = DataFolder::chosen(dataFolder);
    m_state.HistoryServerChosen = historyDb;
    m_state.ClassNameChosen = className;
    ToolkitTexts::install(m_qt);
    DropDownEscape::install(m_qt);
    AccessibleRoles::install();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kibarin.Kibarin"));
    JapaneseFont::install();
    QApplication::setWindowIcon(AssetImages(m_programFolder).windowIcon());
    ProgramWindows::registerAll(m_flow, m_services, m_historyEraser,
                                [this](QWidget* window, std::function<void()> readAgain) {
                                    askPasswordOver(window, std::move(readAgain));
                                });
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
    ServerOptions::load(m_state);
    useHistoryServer();
    // The SQLite history is what a network file system puts at risk; a server's history is not.
    if (m_state.HistoryServer.isEmpty() && !m_title->networkFolderWarning().isEmpty())
        m_boxes.warning(m_title->networkFolderWarning(), QStringLiteral("Kibarin"));
    // Runs that an earlier program run could not write into the history wait no longer than this;
    // for a server, once the check in the background has reached it, so that the start never
    // waits on the network.
    if (m_state.HistoryServer.isEmpty())
        PendingDelivery::start(m_history, m_title.get());
    ProgramWindows::attachTitle(m_flow, *m_title);
    m_title->show();
    if (!m_state.HistoryServer.isEmpty())
        checkHistoryServer();
    return m_qt.exec();
}

void Application::useHistoryServer()
{
    if (m_state.HistoryServer.isEmpty())
        return;
    const PostgresAddressParse parsed = PostgresAddresses::parse(m_state.HistoryServer);
    if (!parsed.problem.isEmpty()) {
        // Only the options file can hold an address that does not read; the file history is kept.
        qWarning("practice history: %s", qUtf8Printable(parsed.problem));
        m_state.HistoryServer.clear();
        return;
    }
    m_history.useBackend(PostgresRunBackend::offThread(m_state, parsed.address));
}

void Application::checkHistoryServer()
{
    checkServerOffThread(m_state, m_title.get(), [this](const PostgresCheck& result) {
        if (result.reachable()) {
            PendingDelivery::start(m_history, m_title.get());
            // The class's assignments, kept in the data folder for the sign-in and the 課題 window,
            // which read that copy alone; a reading bounded as every reading of the server is.
            m_history.assignments();
        } else
            qWarning("practice history: %s", qUtf8Printable(result.message));
        // A box only over the title window: never over a practice that began meanwhile.
        if (!m_title->isVisible() || QApplication::activeModalWidget())
            return;
        m_passwordAsker.setParent(m_title.get());
        if (ServerPassword::askIfNeeded(result, m_state, m_passwordAsker, m_passwordAsked))
            checkHistoryServer();
    });
}

void Application::askPasswordOver(QWidget* window, std::function<void()> readAgain)
{
    if (m_state.HistoryServer.isEmpty())
        return;
    QPointer<QWidget> over(window);
    checkServerOffThread(m_state, window, [this, over, readAgain](const PostgresCheck& result) {
        if (!over || !over->isVisible() || QApplication::activeModalWidget())
            return;
        m_passwordAsker.setParent(over);
        bool asked = false;
        if (ServerPassword::askIfNeeded(result, m_state, m_passwordAsker, asked) && over) {
            m_history.deliverPending();
            readAgain();
        }
    });
}
