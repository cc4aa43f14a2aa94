#pragma once

struct AppState;
class BusyCursor;
class DateTimeSource;
class FileDialogs;
class HistoryStore;
class MessageBoxes;
class MonotonicClock;
class Navigator;
class SettingsStore;
class SpeechOutput;

// What every window is given: the one state record and the program's stores and interfaces, all
// owned by the application object. Tests fill it with doubles.
struct AppServices
{
    AppState& state;
    SettingsStore& settings;
    MessageBoxes& boxes;
    BusyCursor& busy;
    Navigator& navigator;
    const DateTimeSource& clock;     // the date and time of day
    const MonotonicClock& monotonic; // the seconds of a timed run
    HistoryStore& history;
    FileDialogs& files;
    SpeechOutput* speech = nullptr; // the program's own speech; none where it has none (tests)
};
