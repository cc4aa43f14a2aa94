#pragma once

#include "Bench.h"

#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "app/AppServices.h"
#include "app/FileDialogs.h"
#include "app/Navigator.h"
#include "practice/DateTimeSource.h"
#include "history/HistoryStore.h"
#include "practice/MonotonicClock.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <optional>

// The services a benchmarked window is given: no box waits for an answer, no pointer changes and
// no other window opens, so only the window's own work is measured.
class SilentBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const MessageBoxRequest& request) override { return request.defaultAnswer; }
};

class NoBusyCursor final : public BusyCursor
{
public:
    void showBusy() override {}
    void showArrow() override {}
};

class NoFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

class NowhereNavigator final : public Navigator
{
public:
    void show(WindowId) override {}
};

// Everything a measured window is given besides the state and the stores.
struct QuietServices
{
    SilentBoxes boxes;
    NoBusyCursor busy;
    NowhereNavigator navigator;
    SystemDateTime clock;
    SystemMonotonicClock monotonic;
    NoFileDialogs files;

    AppServices with(AppState& state, SettingsStore& settings, HistoryStore& history)
    {
        return {state, settings, boxes, busy, navigator, clock, monotonic, history, files};
    }
};

// A measured window's practice for the user "bench": the built program folder's lists, the settings
// file (and, with dataFolder, the data folder) in a temporary folder of its own, the stores on them
// and quiet services.
struct BenchPractice
{
    explicit BenchPractice(bool dataFolder)
        : state(stateIn(dir, dataFolder)), settings(state.SettingsPath), history(state),
          services(quiet.with(state, settings, history))
    {}

    QTemporaryDir dir;
    AppState state;
    QuietServices quiet;
    SettingsStore settings;
    HistoryStore history;
    AppServices services;

private:
    static AppState stateIn(const QTemporaryDir& dir, bool dataFolder)
    {
        AppState state;
        state.AppDir = builtProgramFolder() + QLatin1Char('/');
        if (dataFolder)
            state.DataDir = dir.path() + QLatin1Char('/');
        state.SettingsPath = dir.filePath(QStringLiteral("kibarin.ini"));
        state.CurrentUser = QStringLiteral("bench");
        return state;
    }
};

// The toolkit for a benchmark of windows: offscreen unless a platform is named, so a run needs no
// display. The arguments live as long as the application, which keeps a reference to them.
class BenchApplication
{
public:
    BenchApplication()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application.emplace(m_argc, m_argv);
    }

private:
    int m_argc = 1;
    char m_name[14] = "kibarin_bench";
    char* m_argv[2] = {m_name, nullptr};
    std::optional<QApplication> m_application;
};

// Shows a window and waits (5 s at the most) until it is on the screen, so the measured keys find
// it drawn and active.
inline void showOnScreen(QWidget& window)
{
    window.show();
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
}
