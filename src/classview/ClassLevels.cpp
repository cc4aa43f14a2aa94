/*
 * Ranks the levels a class has passed and counts the pupils at each. add writes the ladder's level
 * names and every pupil's highest level into the figures, and counts reads them back from there,
 * so add has to run first. Both go by rank, the place in a key family's ladder, with -1 for no
 * level.
 */
#include "classview/ClassLevels.h"

#include "history/RunBackend.h"

#include <QHash>
#include <QPair>

namespace ClassLevels {

// Only the Japanese drill has its course looked at, by parity: courses 4 and 6 pass on 0, course 5
// passes on 1.
Levels::Family familyOf(const CourseChoice& choice)
{
    return Levels::familyOf(choice.drill, choice.drill == Drill::Japanese ? choice.course % 2 : 0);
}

void add(ClassFigures& figures, const Levels::Ladder& ladder, const std::vector<LevelPass>& passes)
{
    for (int family = 0; family < Levels::kFamilies; ++family) {
        QStringList& names = figures.ladder[size_t(family)];
        names.clear();
        for (const Levels::Level* level : ladder.family(Levels::Family(family)))
            names.append(level->name);
    }
    QHash<QPair<QString, QByteArray>, PupilFigures*> pupils;
    for (PupilFigures& pupil : figures.pupils) {
        // Cleared first, so calling add again with another ladder or other passes leaves nothing
        // of the earlier ranking.
        pupil.levels = {};
        pupils.insert({pupil.className, RunOwner::keyOf(pupil.name)}, &pupil);
    }
    const QDate last = figures.query.to;
    for (const LevelPass& pass : passes) {
        // The family serves as an array index below, so a value outside the range must be dropped
        // here.
        if (pass.family < 0 || pass.family >= Levels::kFamilies)
            continue;
        // The store reads up to that day already; a pass handed in otherwise is checked here too.
        if (last.isValid() && !(pass.run.startedAt.date().isValid() && pass.run.startedAt.date() <= last))
            continue;
        PupilFigures* pupil = pupils.value({pass.run.className, RunOwner::keyOf(pass.run.user)});
        if (!pupil)
            continue;
        const Levels::Level* level = ladder.find(Levels::Family(pass.family), pass.level);
        PupilFigures::Level& held = pupil->levels[size_t(pass.family)];
        // An unset level has rank -1, so even the lowest level, rank 0, replaces it.
        if (level && level->rank > held.rank)
            held = {level->rank, level->name};
    }
}

std::vector<Count> counts(const ClassFigures& figures, Levels::Family family)
{
    const QStringList& names = figures.ladder[size_t(family)];
    std::vector<Count> found;
    for (qsizetype rank = names.size() - 1; rank >= 0; --rank)
        found.push_back({names[rank], 0});
    Count none;
    for (const PupilFigures& pupil : figures.pupils) {
        const int rank = pupil.levels[size_t(family)].rank;
        // The list runs from the highest level down, so the index is mirrored: with 10 names rank
        // 9 is entry 0 and rank 0 is entry 9.
        if (rank >= 0 && rank < names.size())
            ++found[size_t(names.size() - 1 - rank)].pupils;
        else
            ++none.pupils;
    }
    found.push_back(none);
    return found;
}

} // namespace ClassLevels
