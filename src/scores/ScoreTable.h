#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class SettingsSnapshot;

// One row of the score table: the course's name and its best run, each field as stored.
struct ScoreRow
{
    QString name;
    QString hits;
    QString misses;
    QString score;
    QString date;
    QString time;
};

// The texts of the score window for one view (1 to 4: position 30 s, position 1 min, word 30 s,
// word 1 min) of one user, read from one copy of the settings file. Nothing is converted: the
// cells show the record lines' fields as the file holds them, so "007" stays "007".
struct ScoreTable
{
    static constexpr int kRows = 9;
    static constexpr int16_t kFirstView = 1;
    static constexpr int16_t kLastView = 4;

    QString user;
    QString totalHits; // decimal, followed by one blank; "-1 " when the key is missing
    QString totalUses;
    QString caption;
    std::array<ScoreRow, kRows> rows{};

    // nullopt for a view outside 1..4.
    static std::optional<ScoreTable> load(const SettingsSnapshot& settings, const QString& user,
                                          int16_t view);
    // The caption of a view's table, which is also its entry in the selection list; empty outside 1..4.
    static QString viewCaption(int16_t view);
};
