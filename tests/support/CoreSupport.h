#pragma once

#include "app/BusyCursor.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The doubles and file helpers of the tests of core units. They link kibarin_core alone, so a core
// test cannot lean on a window; the window tests add TestSupport.h.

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

// Answers file dialogs in tests and keeps what each was asked.
class AnsweringFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        asked.append(folder);
        return opened;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString& suggested,
                                    const QString&) override
    {
        asked.append(suggested);
        return saved;
    }

    std::optional<QString> opened;
    std::optional<QString> saved;
    QStringList asked; // the folder or the suggested path, of every dialog
};

class FakeNavigator final : public Navigator
{
public:
    void show(WindowId window) override
    {
        shownWindows.append(window);
        watchedOpenAtShow.append(isWatchedOpen && isWatchedOpen());
    }
    QList<WindowId> shownWindows;
    // Whether the window that is left is still open (TestSupport::watchAtShow sets it), and for
    // every window shown what it answered then.
    std::function<bool()> isWatchedOpen;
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
} // namespace TestSupport
