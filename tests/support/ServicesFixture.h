#pragma once

#include "app/AppServices.h"
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "practice/DateTimeSource.h"
#include "practice/MonotonicClock.h"
#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <utility>

// A clock standing still, for the dates and times that best records keep.
class FixedDateTime final : public DateTimeSource
{
public:
    FixedDateTime() = default;
    explicit FixedDateTime(QDateTime at) : moment(std::move(at)) {}
    QDateTime now() const override { return moment; }

    QDateTime moment{QDate(2024, 3, 5), QTime(9, 7, 3)};
};

// A monotonic clock that moves only when the test sets it.
class ManualMonotonicClock final : public MonotonicClock
{
public:
    int64_t nowMs() const override { return ms; }

    int64_t ms = 0;
};

// What a window test gives its window: a fresh state record, a settings store, doubles for the
// boxes, the cursor and the navigation (or the program's own navigation), clocks standing still,
// and a temporary folder that becomes the program folder once useFolder() is called.
struct ServicesFixture
{
    ServicesFixture() = default;
    // With the windows shown by the program's navigation rather than recorded by the double.
    explicit ServicesFixture(Navigator& programNavigator) : services{withNavigator(programNavigator)} {}
    Q_DISABLE_COPY_MOVE(ServicesFixture)

    // The temporary folder, ending in '/'.
    QString folder() const;
    // The temporary folder as the program folder and its kibarin.ini as the settings file, as the
    // start-up fixes them.
    void useFolder();
    // The built program folder (its pictures) as the program folder and the temporary folder's
    // kibarin.ini, written with settingsFile, as the settings file: where a practice window starts.
    void useBuiltProgram(const QByteArray& settingsFile);

    QTemporaryDir dir;
    AppState state;
    SettingsStore settings;
    FakeMessageBoxes boxes;
    FakeBusyCursor busy;
    FakeNavigator navigator;
    FixedDateTime clock;
    ManualMonotonicClock monotonic;
    // Keeps nothing until a test gives the state a data folder.
    HistoryStore history{state};
    AnsweringFileDialogs files;
    AppServices services{withNavigator(navigator)};

private:
    AppServices withNavigator(Navigator& shows)
    {
        return {state, settings, boxes, busy, shows, clock, monotonic, history, files};
    }
};
