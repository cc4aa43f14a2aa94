#include "look/WindowManager.h"

#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#if defined(KIBARIN_HAVE_XCB) && QT_CONFIG(xcb)
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace WindowManager {

#if defined(KIBARIN_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// The Motif window manager hints: which of the fields below count, the window functions offered
// and the decorations drawn.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;

// How long a window manager that says it reports frames may take to answer.
constexpr int kFrameAnswerMs = 500;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Set when a window manager that says it answers did not: it is not asked again, so no later
// window waits for it.
bool g_frameRequestUnanswered = false;

// Whether the running window manager answers a request for the frame of a window not yet shown.
// Asked once: the window manager does not change while the program runs.
bool reportsFrames(xcb_connection_t* c)
{
    static const bool reports = [c] {
        const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        const ReplyPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
            c, xcb_get_property(c, 0, rootWindow(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!supported || supported->format != 32 || request == XCB_ATOM_NONE)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
        const int count = xcb_get_property_value_length(supported.get()) / 4;
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == request)
                return true;
        }
        return false;
    }();
    return reports;
}

// _NET_FRAME_EXTENTS of the window: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
}

} // namespace

void requestCaptionOnly(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_atom_t hints = atom(c, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE)
        return;
    const uint32_t values[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove,
                                kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hints, hints, 32,
                        5, values);
    xcb_flush(c);
}

std::optional<QMargins> frameMargins(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || g_frameRequestUnanswered || !reportsFrames(c))
        return std::nullopt;
    const auto native = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // An answer left from an earlier request would not know of hints changed since.
    xcb_delete_property(c, native, extents);

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = native;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kFrameAnswerMs) {
        if (const std::optional<QMargins> margins = frameExtents(c, native, extents))
            return margins;
        QThread::msleep(2);
    }
    g_frameRequestUnanswered = true;
    return std::nullopt;
}

#else

void requestCaptionOnly(QWidget&) {}

std::optional<QMargins> frameMargins(QWidget&)
{
    return std::nullopt;
}

#endif

} // namespace WindowManager
