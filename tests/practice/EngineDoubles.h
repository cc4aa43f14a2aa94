#pragma once

// Doubles for the keyboard display and the drill engines: a keyboard surface that keeps every copy
// and what each box shows, views that log their requests in order, a random source that deals
// out a scripted list of indices, and a drill engine wired to them.

#include "app/AppState.h"
#include "practice/KeyboardDisplay.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

struct SurfaceCopy
{
    enum Kind
    {
        KeyBox,
        FingerBox,
        StoredFinger
    };
    Kind kind;
    int box;
    ImageSource source;
    QRect rect;

    bool operator==(const SurfaceCopy&) const = default;
};

class RecordingSurface final : public KeyboardSurface
{
public:
    void copyToKeyBox(int box, ImageSource source, const QRect& sourceRect) override
    {
        copies.append({SurfaceCopy::KeyBox, box, source, sourceRect});
        if (box >= 0 && box < int(keyBoxes.size()))
            keyBoxes[box] = sourceRect;
    }
    void copyToFingerBox(int finger, ImageSource source, const QRect& sourceRect) override
    {
        copies.append({SurfaceCopy::FingerBox, finger, source, sourceRect});
        if (finger >= 0 && finger < int(fingerBoxes.size()))
            fingerBoxes[finger] = source;
    }
    void setStoredFinger(int finger, ImageSource source) override
    {
        copies.append({SurfaceCopy::StoredFinger, finger, source, QRect()});
        if (finger >= 0 && finger < int(fingerBoxes.size()))
            fingerBoxes[finger] = source;
    }

    // Key boxes whose last copy came from the lit half of the tile sheet.
    QList<int> litKeyBoxes() const
    {
        QList<int> lit;
        for (int box = 0; box < int(keyBoxes.size()); ++box)
            if (keyBoxes[box] && keyBoxes[box]->top() >= 96)
                lit.append(box);
        return lit;
    }
    QList<int> litFingers() const
    {
        QList<int> lit;
        for (int finger = 0; finger < int(fingerBoxes.size()); ++finger)
            if (fingerBoxes[finger] == ImageSource::ShortFingerLit ||
                fingerBoxes[finger] == ImageSource::TallFingerLit)
                lit.append(finger);
        return lit;
    }

    QList<SurfaceCopy> copies;
    std::array<std::optional<QRect>, 48> keyBoxes{};
    std::array<std::optional<ImageSource>, 10> fingerBoxes{};
};

// Deals out the scripted indices in order. When they run out it goes round the range, so a
// redraw loop ends even without a script.
class ScriptedRandom final : public RandomSource
{
public:
    void seedFromClock() override { ++seeds; }
    int drawIndex(int first, int last) override
    {
        ranges.append({first, last});
        if (!script.isEmpty())
            return script.takeFirst();
        if (last < first)
            return first;
        return first + int(unscripted++ % unsigned(last - first + 1));
    }

    QList<int> script;
    QList<std::pair<int, int>> ranges;
    int seeds = 0;

private:
    unsigned unscripted = 0;
};

// Requests in the order they came, as "hits 3", "user name", "beep" ...
class RecordingPracticeLog
{
public:
    QStringList log;
    QString last(const QString& what) const
    {
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log[i].startsWith(what + u' ') || log[i] == what)
                return log[i].mid(what.size() + 1);
        return QString();
    }
    qsizetype count(const QString& entry) const { return log.count(entry); }
};

// The requests both drills' views share, logged.
template <class View> class RecordingView : public View, public RecordingPracticeLog
{
public:
    void showUser(const QString& name) override { log.append(QStringLiteral("user ") + name); }
    void showTotalHits(int32_t totalHits) override
    {
        log.append(QStringLiteral("total ") + QString::number(totalHits));
    }
    void showTotalUses(int32_t totalUses) override
    {
        log.append(QStringLiteral("uses ") + QString::number(totalUses));
    }
    void showHits(int16_t hits) override { log.append(QStringLiteral("hits ") + QString::number(hits)); }
    void showMisses(int16_t misses) override
    {
        log.append(QStringLiteral("misses ") + QString::number(misses));
    }
    void beep() override { log.append(QStringLiteral("beep")); }
};

class RecordingPositionView final : public RecordingView<PositionView>
{
public:
    void showTargetCharacter(const QString& character) override
    {
        log.append(QStringLiteral("target ") + character);
    }
};

class RecordingWordView final : public RecordingView<WordView>
{
public:
    void showWord(const QString& word) override { log.append(QStringLiteral("word ") + word); }
    void showTypedPart(const QString& typedPart) override
    {
        log.append(QStringLiteral("typed ") + typedPart);
    }
};

// One practice window's worth of drill engine on the doubles, for a signed-in user with some
// history; Start is the engine's operation that starts a run.
template <class Engine, class View, void (Engine::*Start)()> struct EngineRig
{
    EngineRig()
    {
        state.CurrentUser = QStringLiteral("山田 太郎");
        state.TotalHits = 100;
        state.TotalUses = 5;
    }

    // Starts a run on the given first target and forgets what the start showed.
    void startOn(int16_t first)
    {
        random.script = {first};
        (engine.*Start)();
        view.log.clear();
        surface.copies.clear();
        random.ranges.clear();
    }

    AppState state;
    View view;
    RecordingSurface surface;
    KeyboardDisplay display{surface, state.FingerNo};
    ScriptedRandom random;
    Engine engine{state, view, display, random};
};
