#pragma once

#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Answers message boxes in tests and keeps every box that was shown.
class FakeMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const MessageBoxRequest& request) override;

    QList<MessageBoxRequest> shown;
    // Answers for Yes/No boxes, taken in order; when empty, the box's default answer.
    QList<BoxAnswer> answers;
    // Runs while a box is "open", to simulate events delivered during a modal box.
    std::function<void(const MessageBoxRequest&)> whileOpen;
};

class FakeBusyCursor final : public BusyCursor
{
public:
    void showBusy() override
    {
        ++busyCalls;
        busy = true;
    }
    void showArrow() override
    {
        ++arrowCalls;
        busy = false;
    }

    int busyCalls = 0;
    int arrowCalls = 0;
    bool busy = false;
};

class FakeNavigator final : public Navigator
{
public:
    void show(WindowId window) override
    {
        shownWindows.append(window);
        watchedOpenAtShow.append(watched && watched->isVisible());
    }
    QList<WindowId> shownWindows;
    // The window that is left, and for every window shown whether it was still open then.
    QPointer<QWidget> watched;
    QList<bool> watchedOpenAtShow;
};

namespace TestSupport {
// Bytes of a text in code page 932, for fixtures written byte for byte.
QByteArray cp932(const QString& text);
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// What a damaged or hand-made program folder may hold in place of one of its files.
enum class OddFile
{
    Fifo,          // a named pipe nobody writes to: a blocking open waits for ever
    LinkToDevZero, // endless bytes: a read without a limit never ends
    Folder,
};
// Puts that at path, replacing whatever was there; false when the system refused.
bool placeOddFile(const QString& path, OddFile kind);

// The built program folder (KIBARIN_APP_DIR) ending in '/': the shipped pictures, word lists and
// help pages.
QString builtAppDir();

// Shows the window as the window flow does and waits until it has the keyboard; false (and a
// warning) when it never got it.
bool showActive(QWidget& window);
template <class Window> QPointer<Window> openShown(Window* window)
{
    showActive(*window);
    return window;
}

// The names of the window's direct children that, with a bevel of that width around them, do not
// lie wholly inside its client area.
QStringList childrenOutside(const QWidget& window, int bevel = 0);

// The text of the window's label of that name, or a text saying there is no such label.
QString labelText(const QWidget* window, const char* name);

// Between tests: runs the deletions that closed windows asked for, then deletes every window
// still there.
void deleteAllWindows();

// A key typed into the control that has the focus.
void typeToFocus(Qt::Key key);
} // namespace TestSupport
