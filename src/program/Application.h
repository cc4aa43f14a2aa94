#pragma once

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/QtBusyCursor.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "app/SpeechDispatcher.h"
#include "app/WindowFlow.h"
#include "history/HistoryStore.h"
#include "options/QtPasswordAsker.h"
#include "program/StoredHistoryEraser.h"
#include "practice/DateTimeSource.h"
#include "practice/MonotonicClock.h"
#include "settings/SettingsStore.h"

#include <QApplication>

#include <memory>

class Ttitle;

// The program: the toolkit's application object, the one state record, the settings store and
// the real message boxes, busy pointer and window flow, all made here once and handed to the
// windows by reference (AppServices). The title window runs the start-up sequence when it is
// made; from then on every window is made by the flow when another one goes on to it.
//
// One keystroke in a practice window: the window's key preview hands the character to the drill
// engine, which judges it, updates the state record and answers with view requests (labels, beep)
// and keyboard display calls that the window carries out; the practice clock's tick ends a timed
// run, shows its result box through MessageBoxes and writes the totals through SettingsStore.
class Application
{
public:
    // dataFolder: the data folder named on the command line, empty when none was; historyDb and
    // className: --history-db (or KIBARIN_HISTORY_DB, already checked) and --class.
    Application(int& argc, char** argv, const QString& dataFolder = {}, const QString& historyDb = {},
                const QString& className = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    int run();

private:
    // The history's server, when the options or the command line name one: tried in the background
    // as the title window shows, and its password asked for there if it wants one.
    void useHistoryServer();
    void checkHistoryServer();
    // As a window that reads the server opens: a refused or missing password is asked for once
    // more, over that window, which then reads again.
    void askPasswordOver(QWidget* window, std::function<void()> readAgain);

    QApplication m_qt;
    QString m_programFolder; // the program's own files, AppState::AppDir
    AppState m_state;
    SettingsStore m_settings;
    QtMessageBoxes m_boxes;
    QtBusyCursor m_busy;
    SystemDateTime m_clock;
    SystemMonotonicClock m_monotonic;
    HistoryStore m_history{m_state};
    StoredHistoryEraser m_historyEraser{m_history};
    WindowFlow m_flow;
    QtFileDialogs m_files;
    SpeechDispatcher m_speech;
    AppServices m_services{m_state, m_settings,  m_boxes,   m_busy,  m_flow,
                           m_clock, m_monotonic, m_history, m_files, &m_speech};
    std::unique_ptr<Ttitle> m_title;
    QtPasswordAsker m_passwordAsker;
    bool m_passwordAsked = false;
};
