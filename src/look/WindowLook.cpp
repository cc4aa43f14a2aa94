#include "look/WindowLook.h"

#include "look/JapaneseFont.h"
#include "look/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace WindowLook {

namespace {
// A fixed single frame of a classic desktop at 96 dots per inch: 3-pixel borders and a caption.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 25;
constexpr int kToolFrameHeight = 21;
constexpr int kBevelRoom = 4;

// Asks the window manager for a caption without buttons each time before the window is shown:
// the toolkit has no flag for it and sets the window's hints anew whenever it makes its native
// window.
class CaptionOnlyOnShow final : public QObject
{
public:
    explicit CaptionOnlyOnShow(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            WindowManager::requestCaptionOnly(*static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

constexpr char kCaptionOnly[] = "kibarinCaptionOnly";

bool wantsCaptionOnly(const QWidget& window)
{
    return window.property(kCaptionOnly).toBool();
}
} // namespace

void setUpWindow(QWidget& window, const QString& caption, QSize outerSize, const QColor& background,
                 Frame frame)
{
    window.setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case Frame::FixedNoControlBox:
        break;
    case Frame::FixedWithControlBox:
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    case Frame::ToolWindow:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    }
    window.setWindowFlags(flags);
    if (frame == Frame::FixedNoControlBox && !wantsCaptionOnly(window)) {
        window.setProperty(kCaptionOnly, true);
        new CaptionOnlyOnShow(window);
    }

    // The text drawn straight on the window's own colour is fixed with it, so a dark or
    // high-contrast desktop scheme cannot put light text on the grey or dark text on the black.
    // Controls with a ground of their own (fields, lists, buttons) keep the desktop's pairs.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    const QColor text = background.lightnessF() >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledGrey);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // Its own font, not the application's: a desktop's font setting or a colour-scheme tool may
    // replace the application's font after start, and the controls of a window of a fixed size are
    // placed for this one.
    window.setFont(JapaneseFont::programFont());

    const int frameHeight = frame == Frame::ToolWindow ? kToolFrameHeight : kFrameHeight;
    window.setFixedSize(outerSize.width() - kFrameWidth, outerSize.height() - frameHeight);
}

void fitClientToChildren(QWidget& window)
{
    QSize size = window.size();
    const auto children = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isWindow() || child->isHidden())
            continue;
        const QRect area = child->geometry();
        if (area.left() < 0 || area.top() < 0)
            continue; // hidden image sources kept outside the visible area
        size = size.expandedTo(QSize(area.right() + 1 + kBevelRoom, area.bottom() + 1 + kBevelRoom));
    }
    window.setFixedSize(size);
}

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->geometry();
    QSize outer = window.frameGeometry().size().expandedTo(window.size());
    // Until a window has been shown the toolkit knows no frame; the window manager can tell it
    // beforehand, so the window opens where it stays. Such a window is then placed by its client
    // area, which lies inside the frame by the frame's left and top.
    QPoint clientInFrame;
    if (outer == window.size()) {
        if (wantsCaptionOnly(window))
            WindowManager::requestCaptionOnly(window);
        if (const std::optional<QMargins> margins = WindowManager::frameMargins(window)) {
            outer = window.size().grownBy(*margins);
            clientInFrame = QPoint(margins->left(), margins->top());
        }
    }
    const QPoint frameTopLeft(available.left() + (available.width() - outer.width()) / 2,
                              available.top() + (available.height() - outer.height()) / 2);
    window.move(frameTopLeft + clientInFrame);
}

void fitOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager will draw, or a usual one (borders and a caption) until it says.
    const QMargins frame = WindowManager::frameMargins(window).value_or(QMargins(8, 32, 8, 8));
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    // The window's own minimum gives way too: its contents scroll or draw smaller.
    window.setMinimumSize(window.minimumSizeHint().boundedTo(room));
    window.resize(window.size().boundedTo(room));
}

QPushButton* placeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& area)
{
    auto* button = place<QPushButton>(parent, name, area);
    button->setText(caption);
    button->setAutoDefault(true);
    return button;
}

void useWindowColour(QPushButton& button)
{
    // The caption takes the text colour that belongs with the window colour, not the one that
    // belongs with the desktop's button face.
    const QPalette desktop = QApplication::palette();
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, desktop.color(QPalette::Base));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, desktop.color(group, QPalette::Text));
    button.setPalette(palette);
}

void useNoteLook(QLabel& label)
{
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Text));
    label.setPalette(palette);
}

} // namespace WindowLook
