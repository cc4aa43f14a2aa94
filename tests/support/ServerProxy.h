#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A port of 127.0.0.1 that passes connections on to a real server, and can stop passing anything
// on (a hung host or a network that drops packets: the kernel still acknowledges TCP, so neither
// side notices) or pass the server's answers on at one byte a second. What waited is passed on
// once it forwards again.
class ServerProxy
{
public:
    enum class Mode
    {
        Forward,
        Silent,
        Slow,
    };

    ServerProxy(const QString& host, int port);
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    int port() const { return m_port; } // 0 when no port could be taken
    void setMode(Mode mode) { m_mode = mode; }

private:
    void relay();

    int m_listen = -1;
    int m_port = 0;
    QString m_host;
    int m_targetPort = 0;
    std::atomic<Mode> m_mode{Mode::Forward};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
