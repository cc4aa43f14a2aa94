#pragma once

#include <QString>

struct AppState;
class HistoryStore;
class PostgresServer;

// The benchmarks on a history server of their own, started as the tests start theirs.

// Whether the server runs; if not, tells why under name and hands failedLine to the summary.
bool serverRunning(const PostgresServer& server, const char* name, const char* failedLine);
// Makes a new database on the server, its name starting with prefix, and connects history to it as the
// program would; returns the database's name as the server knows it, for psql.
QString connectHistory(PostgresServer& server, const QString& prefix, const AppState& state,
                       HistoryStore& history);
