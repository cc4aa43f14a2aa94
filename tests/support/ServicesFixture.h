#pragma once

#include "app/AppServices.h"
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "practice/DateTimeSource.h"
#include "settings/SettingsStore.h"
#include "support/TestSupport.h"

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

// What a window test gives its window: a fresh state record, a settings store, doubles for the
// boxes, the cursor and the navigation, a clock standing still, and a temporary folder that
// becomes the program folder once useFolder() is called.
struct ServicesFixture
{
    ServicesFixture() = default;
    Q_DISABLE_COPY_MOVE(ServicesFixture)

    // The temporary folder, ending in '/'.
    QString folder() const;
    // The temporary folder as the program folder and its kibarin.ini as the settings file, as the
    // start-up fixes them.
    void useFolder();

    QTemporaryDir dir;
    AppState state;
    SettingsStore settings;
    FakeMessageBoxes boxes;
    FakeBusyCursor busy;
    FakeNavigator navigator;
    FixedDateTime clock;
    // Keeps nothing until a test gives the state a data folder.
    HistoryStore history{state};
    AppServices services{state, settings, boxes, busy, navigator, clock, history};
};
