#include "app/SpeechDispatcher.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 100;
constexpr int kRetries = 50; // five seconds for a service that is starting
constexpr int kCheckMs = 1000;
// Texts sent closer together than this are given to the service as the newest alone: the service
// can miss a cancel that comes while it is handing the text before to its synthesizer.
constexpr int kSpacingMs = 60;

QString defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    return runtime + QStringLiteral("/speech-dispatcher/speechd.sock");
}

// An answer line is "NNN-text" with more to come or "NNN text" as the last.
bool isLastLine(const QByteArray& line)
{
    return line.size() >= 4 && line.at(3) == ' ';
}

} // namespace

SpeechDispatcher::SpeechDispatcher()
{
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    const QString unixPrefix = QStringLiteral("unix_socket:");
    if (address.startsWith(unixPrefix)) {
        m_socketPath = address.mid(unixPrefix.size());
    } else if (address.isEmpty()) {
        m_socketPath = defaultSocketPath();
        m_mayStart = true;
    }
    m_spacing.setSingleShot(true);
    connect(&m_spacing, &QTimer::timeout, this, &SpeechDispatcher::sendWaiting);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &SpeechDispatcher::retry);
}

SpeechDispatcher::~SpeechDispatcher()
{
    disconnectSocket();
}

bool SpeechDispatcher::connectSocket()
{
    if (m_fd >= 0)
        return true;
    sockaddr_un address{};
    const QByteArray path = m_socketPath.toLocal8Bit();
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A Unix socket connects at once or not at all.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    const QByteArray user = qEnvironmentVariable("USER", QStringLiteral("user")).toUtf8();
    const QByteArray setup = "SET self CLIENT_NAME " + user + ":kibarin:main\r\n" +
                             "SET self LANGUAGE ja\r\n" + "SET self PUNCTUATION some\r\n";
    if (!send(setup)) {
        disconnectSocket();
        return false;
    }
    return true;
}

void SpeechDispatcher::disconnectSocket()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SpeechDispatcher::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written =
            ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A full socket means the service has stopped reading; what is spoken is optional, and
            // the next text starts over on a new connection.
            disconnectSocket();
            return false;
        }
        sent += written;
    }
    return true;
}

void SpeechDispatcher::discardAnswers()
{
    char buffer[4096];
    while (m_fd >= 0) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0)
            continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            disconnectSocket();
        return;
    }
}

QByteArray SpeechDispatcher::speakCommand(const QString& text) const
{
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    QByteArray data = line.toUtf8();
    // A line of the message that begins with a dot has it doubled, so that it cannot end the data.
    if (data.startsWith('.'))
        data.prepend('.');
    return "CANCEL self\r\nSPEAK\r\n" + data + "\r\n.\r\n";
}

void SpeechDispatcher::say(const QString& text)
{
    discardAnswers();
    if (m_lastSent.isValid() && m_lastSent.elapsed() < kSpacingMs) {
        m_waiting = text;
        if (!m_spacing.isActive())
            m_spacing.start(int(kSpacingMs - m_lastSent.elapsed()));
        return;
    }
    if (sendText(text))
        return;
    // Not there (yet): keep the newest text and try again in a moment, starting the service once.
    m_waiting = text;
    if (m_mayStart && !m_started) {
        m_started = true;
        QProcess::startDetached(QStringLiteral("speech-dispatcher"), {QStringLiteral("--spawn")});
    }
    m_retries = 0;
    m_retry.start();
}

void SpeechDispatcher::retry()
{
    if (m_waiting.isEmpty() || ++m_retries > kRetries) {
        m_retry.stop();
        m_waiting.clear();
        return;
    }
    sendText(m_waiting);
}

bool SpeechDispatcher::sendText(const QString& text)
{
    if (!connectSocket() || !send(speakCommand(text)))
        return false;
    m_lastSent.start();
    m_waiting.clear();
    m_retry.stop();
    return true;
}

void SpeechDispatcher::sendWaiting()
{
    if (m_waiting.isEmpty())
        return;
    const QString text = m_waiting;
    if (!sendText(text))
        say(text);
}

bool SpeechDispatcher::ask(const QByteArray& command, const QByteArray& code, QList<QByteArray>* lines,
                           int timeoutMs)
{
    if (!connectSocket() || !send(command))
        return false;
    // Answers to earlier commands (the setup, texts spoken) may come first: only the lines of the
    // awaited code are kept, up to its last one.
    lines->clear();
    QByteArray pending;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = pending.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 2);
            if (!line.startsWith(code))
                continue;
            lines->append(line);
            if (isLastLine(line))
                return true;
            continue;
        }
        pollfd wait{m_fd, POLLIN, 0};
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        if (left == 0 || ::poll(&wait, 1, left) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            disconnectSocket();
            return false;
        }
        pending.append(buffer, got);
    }
}

QString SpeechDispatcher::check()
{
    const QString install = QStringLiteral("（Debian では「apt install speech-dispatcher "
                                           "speech-dispatcher-espeak-ng espeak-ng」で入ります。）");
    if (m_fd < 0 && !connectSocket() && m_mayStart) {
        m_started = true;
        QProcess::startDetached(QStringLiteral("speech-dispatcher"), {QStringLiteral("--spawn")});
        const QDeadlineTimer deadline(kCheckMs);
        while (!deadline.hasExpired() && !connectSocket())
            ::usleep(kRetryMs * 1000);
    }
    if (m_fd < 0)
        return QStringLiteral("音声の案内に使う speech-dispatcher に接続できません。") + install;
    QList<QByteArray> lines;
    discardAnswers();
    if (m_fd < 0 || !ask("LIST SYNTHESIS_VOICES\r\n", "249", &lines, kCheckMs))
        return QStringLiteral("speech-dispatcher が答えません。") + install;
    for (const QByteArray& line : lines) {
        // "249-name<TAB>language<TAB>variant"
        const QList<QByteArray> fields = line.mid(4).split('\t');
        if (line.startsWith("249-") && fields.size() >= 2 && fields.at(1).startsWith("ja"))
            return QString();
    }
    return QStringLiteral(
               "speech-dispatcher に日本語の声がありません。日本語を話せる音声合成を入れてください。") +
           install;
}
