/*
 * Turns the selected list entry into a sign-in outcome, warning the user itself on failure. The
 * name goes through CheckRegistration, which reads the settings file once. The totals from that
 * reading reach the state only on the way to the practice menu.
 */
#include "users/SignIn.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"

namespace {
constexpr int16_t kToScoreViews = 2;
}

SignIn::SignIn(AppServices& services) : m_services(services), m_registry(services.state, services.settings) {}

SignInOutcome SignIn::SignInAs(const std::optional<QString>& entry)
{
    AppState& state = m_services.state;
    const bool toScoreViews = state.AfterSignIn == kToScoreViews;
    // Returning before the check leaves CurrentUser as it was.
    if (!entry || entry->isEmpty()) {
        m_services.boxes.warning(toScoreViews ? QStringLiteral("選択してください")
                                              : QStringLiteral("選んでください"),
                                 QStringLiteral("ユーザー"));
        return SignInOutcome::NothingSelected;
    }
    // Sets CurrentUser before the result is known, so a name that turns out unregistered still
    // replaces the previous one.
    const RegistrationCheck check = m_registry.CheckRegistration(*entry);
    if (!check.registered && !check.unreadable.ok()) {
        // Not "not registered": nobody can be found while the file cannot be read.
        m_services.boxes.warning(QStringLiteral("設定ファイルを読めないため、サインインできません。") +
                                     state.CrLf + check.unreadable.text(),
                                 QStringLiteral("ユーザー入力"));
        return SignInOutcome::NotRegistered;
    }
    if (!check.registered) {
        m_services.boxes.warning(QStringLiteral("登録されていません"), QStringLiteral("ユーザー入力"));
        return SignInOutcome::NotRegistered;
    }
    // TotalHits and TotalUses keep their former values on this path.
    if (toScoreViews)
        return SignInOutcome::ToScoreSelection;
    // Both totals come from the one reading the check made.
    m_registry.LoadTotals(check);
    return SignInOutcome::ToPracticeMenu;
}
