#pragma once

#include "classview/ClassFigures.h"
#include "levels/Ladder.h"

#include <QString>

#include <vector>

// The class view's levels (級): each pupil's highest level passed, in every key family, and the
// class's count per level of one family. They come from the passes the history keeps (each pupil's
// first pass of each level, with its run); runs are not judged again here.
namespace ClassLevels {

static_assert(Levels::kFamilies == 3, "PupilFigures::levels holds one level per key family");

// The key family of a drill, course and time mode (the Japanese drill's course tells its input way).
Levels::Family familyOf(const CourseChoice& choice);

// Gives each pupil of the figures the highest level passed in each family by the figures' last day
// (the passes of later runs are left out), as the ladder ranks them: a pass of a level the ladder
// lacks counts for nothing, and a lower level passed later changes nothing. Passes of users
// without a row (no run in the days read) are left out.
void add(ClassFigures& figures, const Levels::Ladder& ladder, const std::vector<LevelPass>& passes);

struct Count
{
    QString level; // empty for the pupils who have passed none
    int pupils = 0;
};
// How many of the figures' pupils hold each level of the family: every level of the ladder, the
// highest first, then the pupils without one.
std::vector<Count> counts(const ClassFigures& figures, Levels::Family family);

} // namespace ClassLevels
