#pragma once

#include <QProcess>
#include <QString>

#include <cstdlib>
#include <memory>

// An X reply or event, which the library hands over to be freed with free().
struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

#ifdef KIBARIN_HAVE_XCB

#include <xcb/xcb.h>

// An X server of a benchmark's own (Xvfb, one screen, no window manager) and this process's
// connection to it; both go with it.
class VirtualX
{
public:
    VirtualX() = default;
    VirtualX(const VirtualX&) = delete;
    VirtualX& operator=(const VirtualX&) = delete;
    ~VirtualX();

    // Starts the server with a screen of that size ("1280x1024x24") and connects to it; the problem
    // when it does not come up.
    QString start(const QString& screen);

    QString name() const { return m_name; }
    xcb_connection_t* connection() const { return m_connection; }

private:
    QProcess m_server;
    QString m_name;
    xcb_connection_t* m_connection = nullptr;
};

#endif
