/*
 * Gives a benchmark a HistoryStore on a PostgreSQL server: the caller first checks that the server
 * runs, then connects, which takes a running server for granted.
 */
#include "BenchServer.h"

#include "Bench.h"

#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "support/PostgresServer.h"

#include <cstdio>
#include <memory>

bool serverRunning(const PostgresServer& server, const char* name, const char* failedLine)
{
    if (server.running())
        return true;
    std::printf("%s: %s\n", name, qUtf8Printable(server.problem()));
    // The summary still gets a line for this benchmark when nothing could be timed.
    addSummaryLine(failedLine);
    return false;
}

QString connectHistory(PostgresServer& server, const QString& prefix, const AppState& state,
                       HistoryStore& history)
{
    // libpq looks up passwords in the file this variable names, so it is set, process-wide, before
    // the backend is made.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
    const QString created = server.createDatabase(prefix);
    // The program's own way to the server: its backend on a worker thread, with the deadline.
    history.useBackend(
        PostgresRunBackend::offThread(state, PostgresAddresses::parse(server.uri(created)).address));
    return created;
}
