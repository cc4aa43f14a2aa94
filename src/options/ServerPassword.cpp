/*
 * Turns a failed server check into at most one password question per caller, and puts the answer
 * into the state for the caller's next check.
 */
#include "options/ServerPassword.h"

#include "app/AppState.h"
#include "history/PostgresAddress.h"
#include "history/PostgresConnection.h"
#include "options/PasswordAsker.h"

namespace ServerPassword {

bool askIfNeeded(const PostgresCheck& check, AppState& state, PasswordAsker& asker, bool& asked)
{
    if (asked)
        return false;
    if (check.failure != PostgresFailure::PasswordNeeded && check.failure != PostgresFailure::PasswordWrong)
        return false;
    // Set before the box opens, so a cancelled box counts as asked too and the same caller does
    // not ask again.
    asked = true;
    // Which role: a school's PCs may log in as a pupil's role or as the teacher's.
    const QString role = PostgresAddresses::parse(state.HistoryServer).address.user;
    const QString prompt =
        check.message + state.CrLf +
        QStringLiteral("データベースのユーザー: %1")
            .arg(role.isEmpty() ? QStringLiteral("既定（このPCのログイン名）") : role) +
        state.CrLf +
        QStringLiteral("パスワードを入力してください（このプログラムを終了するまで覚えておき、"
                       "ファイルには保存しません）");
    const std::optional<QString> password = asker.askPassword(prompt);
    // An empty answer counts as a cancelled one, and a password given earlier stays in the state.
    if (!password || password->isEmpty())
        return false;
    state.HistoryServerPassword = *password;
    return true;
}

} // namespace ServerPassword
