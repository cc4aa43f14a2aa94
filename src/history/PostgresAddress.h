#pragma once

#include <QString>

// Where a history on a PostgreSQL server is: the parts of a postgresql:// address. A password is
// never part of it; libpq finds one in ~/.pgpass, PGPASSFILE or a service file, or the program asks
// for it and keeps it in memory.
struct PostgresAddress
{
    QString host;     // empty: libpq's default (PGHOST, or the local socket)
    int port = 0;     // 0: libpq's default (PGPORT, or 5432)
    QString database; // empty: libpq's default (PGDATABASE, or the user's name)
    QString user;     // empty: libpq's default (PGUSER, or the login name)
    QString sslMode;  // disable, allow, prefer, require, verify-ca, verify-full; empty: prefer
    QString service;  // a section of the service file (pg_service.conf)

    // No part set at all: the history is the SQLite file in the data folder.
    bool isEmpty() const;
    // postgresql://user@host:port/database?sslmode=..&service=.. with only the parts that are set.
    QString toUri() const;
    // host:port/database as the options dialog shows it.
    QString shortText() const;
    // The libpq key=value options beyond host, port, database and user, for QSqlDatabase's
    // connect options: ';'-separated.
    QString connectOptions(int connectTimeoutSeconds) const;

    bool operator==(const PostgresAddress&) const = default;
};

struct PostgresAddressParse
{
    PostgresAddress address;
    QString problem; // empty when the text was an address; in Japanese
};

namespace PostgresAddresses {

// Reads postgresql://[user@]host[:port][/database][?user=..&sslmode=..&service=..]; the scheme
// postgres:// too. An address with a password in it is refused rather than kept.
PostgresAddressParse parse(const QString& text);

inline constexpr const char* kEnvironmentVariable = "KIBARIN_HISTORY_DB";

} // namespace PostgresAddresses
