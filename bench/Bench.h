#pragma once

#include <string>

// Every benchmark prints its details as it goes and hands its one-line results to addSummaryLine;
// main prints those last, so the output always ends with the lines scripts read.
void addSummaryLine(std::string line);

// Each benchmark of the program, called in turn by main.
void runSettingsBench();
void runEngineBench();
void runTmainBench();
void runStartupBench();

// The start-up benchmark starts this executable again as the program; main hands such a start on.
bool isStartupChild(int argc, char* argv[]);
int runStartupChild(int argc, char* argv[]);
