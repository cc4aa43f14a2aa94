#pragma once

// Where a window goes on to. A window that goes on closes (and so destroys) itself first and then
// asks the navigator for the next one; each call creates a fresh window. Only the title window
// is kept and shown again.
enum class WindowId
{
    Title,          // Ttitle, shown again
    UserSelection,  // UserSel
    Registration,   // Tset
    PracticeMenu,   // Tmenu1
    PositionSetup,  // Tpoji
    PositionRun,    // Tmain
    WordSetup,      // Ttango
    WordRun,        // Tmain2
    JapaneseSetup,  // Tnihongo
    JapaneseRun,    // Tmain3
    CoachSetup,     // Tcoach, the weak-key drill's setup
    CoachRun,       // Tmain4
    ScoreSelection, // Tsmode, which opens the score table Tscore over itself
    WordEditor,     // the registered words' editor
    JapaneseEditor, // the registered Japanese list's editor, opened beside the words' editor
    Options,        // the program's own options
    Report,         // Treport
    ClassView,      // Tclass, the class's figures
    Assignments,    // Tassignments, a pupil's open assignments
};

class Navigator
{
public:
    virtual ~Navigator() = default;
    virtual void show(WindowId window) = 0;
};
