#pragma once

#include "app/SpeechOutput.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// The program's speech through the desktop's speech service, speech-dispatcher, spoken to over its
// Unix socket in its text protocol (SSIP). Every text first cancels what this program still has
// being said or waiting, so the learner always hears the newest key. Nothing here waits on the
// service while a drill runs: a text that cannot be sent at once is kept (only the newest) and
// sent when the service answers, which a started service does within a moment.
class SpeechDispatcher final : public QObject, public SpeechOutput
{
    Q_OBJECT

public:
    // The socket: SPEECHD_ADDRESS ("unix_socket:/path"), else the service's own place in
    // $XDG_RUNTIME_DIR. Only for its own place does the program start the service when it is not
    // running, as the service's own clients do.
    SpeechDispatcher();
    ~SpeechDispatcher() override;
    Q_DISABLE_COPY_MOVE(SpeechDispatcher)

    void say(const QString& text) override;

    // Asks the service, waiting at most a second, whether it runs and has a Japanese voice: an
    // empty text when it has, else the reason in Japanese with what to install.
    QString check() override;

    const QString& socketPath() const { return m_socketPath; }

private:
    bool connectSocket();
    void disconnectSocket();
    bool send(const QByteArray& bytes);
    void discardAnswers();
    // Sends the kept text once the service answers; gives up after a few seconds.
    void retry();
    QByteArray speakCommand(const QString& text) const;
    bool sendText(const QString& text);
    void sendWaiting();
    // One command and its answer: the lines of the answer's code, up to its last.
    bool ask(const QByteArray& command, const QByteArray& code, QList<QByteArray>* lines, int timeoutMs);

    QString m_socketPath;
    bool m_mayStart = false;
    bool m_started = false;
    int m_fd = -1;
    QString m_waiting; // the newest text not yet sent
    QTimer m_retry;
    QTimer m_spacing;
    QElapsedTimer m_lastSent;
    int m_retries = 0;
};
