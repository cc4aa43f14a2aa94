#pragma once

#include "history/RunBackend.h"

#include <QSqlDatabase>
#include <QSqlError>

// Reading a class's sums (RunBackend::classSums) with the same statements from the file and the
// server; the caller holds one reading transaction around it.
namespace ClassSumsQueries {

// hinted: name the indexes to read through (SQLite's INDEXED BY). An error leaves sums partly read.
QSqlError read(const QSqlDatabase& db, bool hinted, const QString& className, const QDate& from,
               const QDate& to, int latestScores, int keyRuns, ClassSums& sums);

} // namespace ClassSumsQueries
