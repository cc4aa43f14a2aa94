#pragma once

#include <QString>

#include <string>
#include <vector>

class QElapsedTimer;

// Every benchmark prints its details as it goes and hands its one-line results to addSummaryLine;
// main prints those last, so the output always ends with the lines scripts read.
void addSummaryLine(std::string line);

// The built program folder, absolute and without a closing '/': KIBARIN_APP_DIR, or else the one
// the build puts beside the benchmark's folder.
QString builtProgramFolder();

// The value that fraction of the values (0.5 the median, 0.9 the 90th percentile) does not exceed.
double percentile(std::vector<double> values, double fraction);
double msSince(const QElapsedTimer& timer);

// Each benchmark of the program, called in turn by main.
void runSettingsBench();
void runEngineBench();
void runTmainBench();
void runStartupBench();
void runHistoryBench();
void runUserListBench();
void runJapaneseBench();
void runClassViewBench();
void runServerHistoryBench();
void runTmain3Bench();
void runAssignmentsBench();
void runCoachBench();
void runDamageBench();

// The start-up benchmark starts this executable again as the program; main hands such a start on.
bool isStartupChild(int argc, char* argv[]);
int runStartupChild(int argc, char* argv[]);

// The damage benchmark starts this executable again as each window it measures.
bool isDamageChild(int argc, char* argv[]);
int runDamageChild(int argc, char* argv[]);
