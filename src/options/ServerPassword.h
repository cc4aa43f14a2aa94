#pragma once

struct AppState;
struct PostgresCheck;
class PasswordAsker;

// The password of the history's server is asked for when the server wants one that libpq did not
// find (~/.pgpass, PGPASSFILE, the service file) or refused the one given: once at the start, once
// more as the report or the class view opens, and whenever 環境設定's button asks. It is kept in
// AppState::HistoryServerPassword only, never in a file; the box names the database role.
namespace ServerPassword {

// After a check of the server: asks when the check says a password is needed or was refused and
// `asked` is still false (each caller keeps its own). True when a password was given (the caller
// checks again).
bool askIfNeeded(const PostgresCheck& check, AppState& state, PasswordAsker& asker, bool& asked);

} // namespace ServerPassword
