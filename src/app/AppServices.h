#pragma once

struct AppState;
class BusyCursor;
class DateTimeSource;
class HistoryStore;
class MessageBoxes;
class Navigator;
class SettingsStore;

// What every window is given: the one state record and the program's stores and interfaces, all
// owned by the application object. Tests fill it with doubles.
struct AppServices
{
    AppState& state;
    SettingsStore& settings;
    MessageBoxes& boxes;
    BusyCursor& busy;
    Navigator& navigator;
    const DateTimeSource& clock;
    HistoryStore& history;
};
