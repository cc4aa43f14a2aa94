#pragma once

#include <QObject>

// Ends the program's event loop once none of its windows is open any more, whichever closed
// last. The toolkit's own rule leaves tool windows out of the count, so closing the title window
// would end the program under an open version window. Made once, with the title window.
class QuitWithLastWindow final : public QObject
{
public:
    explicit QuitWithLastWindow(QObject* parent = nullptr);
    ~QuitWithLastWindow() override;

    // A window shown on the screen (menus and tips do not count); a minimised one is still open.
    static bool anyWindowOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endIfNoWindowIsOpen();

    bool m_checkQueued = false;
};
