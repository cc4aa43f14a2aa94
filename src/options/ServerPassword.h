#pragma once

struct AppState;
struct PostgresCheck;
class PasswordAsker;

// The password of the history's server is asked for at most once a program run, when the server
// wants one that libpq did not find (~/.pgpass, PGPASSFILE, the service file), and kept in
// AppState::HistoryServerPassword only, never in a file.
namespace ServerPassword {

// After the start's check of the server: asks when the check says a password is needed or was
// refused and none was asked for yet. True when a password was given (the caller checks again).
bool askIfNeeded(const PostgresCheck& check, AppState& state, PasswordAsker& asker, bool& asked);

} // namespace ServerPassword
