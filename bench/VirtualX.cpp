/*
 * Runs a private Xvfb process and opens an xcb connection to it, reporting a problem as text and
 * success as an empty string; whatever start() had made before a failure stays in the members for
 * the destructor to take down.
 */
#include "VirtualX.h"

#ifdef KIBARIN_HAVE_XCB

#include <QElapsedTimer>
#include <QStringList>

namespace {

constexpr int kDisplayTimeoutMs = 20000;

} // namespace

VirtualX::~VirtualX()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
}

QString VirtualX::start(const QString& screen)
{
    // The server picks a free display and writes its number once it takes clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted())
        return QStringLiteral("Xvfb could not be started (scripts/setup test installs xvfb)");
    QElapsedTimer waited;
    waited.start();
    while (!m_server.canReadLine() && waited.elapsed() < kDisplayTimeoutMs)
        m_server.waitForReadyRead(100);
    if (!m_server.canReadLine())
        return QStringLiteral("Xvfb gave no display");
    // The line "99\n" gives the display name ":99".
    m_name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
    // xcb_connect returns an object even when it fails, so a broken connection stays in
    // m_connection too and the destructor frees it.
    m_connection = xcb_connect(qPrintable(m_name), nullptr);
    if (xcb_connection_has_error(m_connection))
        return QStringLiteral("the display ") + m_name + QStringLiteral(" cannot be reached");
    return {};
}

#endif
