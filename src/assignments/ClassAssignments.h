#pragma once

#include "assignments/AssignmentProgress.h"
#include "report/ReportSheet.h"

#include <QString>

#include <vector>

class HistoryStore;

// The class's progress on its assignments: one row per pupil per assignment, from one read of the
// class's runs over the assignments' days. The pupils are those with a run in that time.
struct ClassAssignmentRow
{
    QString pupil;
    size_t assignment = 0; // index into the assignments given
    AssignmentProgress progress;
};

namespace ClassAssignments {

std::vector<ClassAssignmentRow> load(HistoryStore& history, const QString& className,
                                     const std::vector<Assignment>& assignments);

// The table "AssignmentProgress" and the assignments' own, as a sheet the report's pages and CSV write.
ReportSheet sheet(const QString& className, const std::vector<Assignment>& assignments,
                  const std::vector<ClassAssignmentRow>& rows);

} // namespace ClassAssignments
