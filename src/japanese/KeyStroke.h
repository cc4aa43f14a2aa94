#pragma once

// One press of a physical key of the JIS keyboard: its key index and whether Shift was held.
// Key indexes are KeyboardModel's (1..47), with two keys that table has no character for:
// the ろ key right of "/" (the table's blank key box, so the picture lights it there) and the
// space bar.
struct KeyStroke
{
    int key = 0;
    bool shift = false;

    friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// What a judge says of one key: a hit advances, a miss changes nothing.
enum class KeyJudgement
{
    Hit,
    Miss
};
