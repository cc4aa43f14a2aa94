/*
 * Relays TCP connections between a loopback port and a real server, on one thread that the
 * constructor starts and the destructor stops. Each accepted client is paired with its own
 * connection to the server, and bytes are copied both ways as poll reports them. The mode and the
 * stop flag are atomics that this thread rereads on each pass.
 */
#include "support/ServerProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

struct Pair
{
    int client = -1;
    int server = -1;
    std::chrono::steady_clock::time_point lastSlowByte;
};

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL makes a
        // closed peer an error here instead of a SIGPIPE that could end the test program.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

ServerProxy::ServerProxy(const QString& host, int port) : m_host(host), m_targetPort(port)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so bind takes a free port and getsockname tells which. On failure
    // m_port stays 0 and no thread starts.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { relay(); });
}

ServerProxy::~ServerProxy()
{
    m_stop = true;
    // Joined before the listening socket is closed, since relay() polls that socket until it ends.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void ServerProxy::relay()
{
    std::vector<Pair> pairs;
    char buffer[65536];
    const auto closePair = [](Pair& pair) {
        ::close(pair.client);
        ::close(pair.server);
        pair.client = pair.server = -1;
    };
    while (!m_stop) {
        const Mode mode = m_mode;
        std::vector<pollfd> fds;
        fds.push_back({m_listen, POLLIN, 0});
        // Silent leaves the pairs out of the poll, so their bytes wait in the kernel until a later
        // mode reads them.
        if (mode != Mode::Silent) {
            for (const Pair& pair : pairs) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, POLLIN, 0});
            }
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 20) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(quint16(m_targetPort));
            ::inet_pton(AF_INET, m_host.toLatin1().constData(), &target.sin_addr);
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
                pairs.push_back({client, server, std::chrono::steady_clock::now()});
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        if (mode == Mode::Silent)
            continue;
        // A pair accepted in this pass has no entries in fds yet: with one pair polled fds holds
        // 3, so i = 1 gives 4 < 3 and the loop ends.
        for (size_t i = 0; i < pairs.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
            Pair& pair = pairs[i];
            const pollfd& fromClient = fds[1 + 2 * i];
            const pollfd& fromServer = fds[2 + 2 * i];
            if (fromClient.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(pair.client, buffer, sizeof buffer, 0);
                if (got <= 0 || !writeAll(pair.server, buffer, got)) {
                    closePair(pair);
                    continue;
                }
            }
            if (fromServer.revents & (POLLIN | POLLHUP | POLLERR)) {
                const auto now = std::chrono::steady_clock::now();
                if (mode == Mode::Slow && now - pair.lastSlowByte < std::chrono::seconds(1))
                    continue;
                pair.lastSlowByte = now;
                const ssize_t got = ::recv(pair.server, buffer, mode == Mode::Slow ? 1 : sizeof buffer, 0);
                if (got <= 0 || !writeAll(pair.client, buffer, got))
                    closePair(pair);
            }
        }
        // Closed pairs go only now: removing one inside the loop would shift the others away from
        // their poll entries.
        std::erase_if(pairs, [](const Pair& pair) { return pair.client < 0; });
    }
    for (Pair& pair : pairs)
        closePair(pair);
}
