#pragma once

#include "users/UserRegistry.h"

#include <QString>

#include <optional>

struct AppServices;

enum class SignInOutcome
{
    NothingSelected,  // warned; the focus goes back to the list
    NotRegistered,    // warned; the dialog keeps its selection
    ToPracticeMenu,   // signed in with the user's totals loaded
    ToScoreSelection, // signed in for the score views
};

// The sign-in dialog's OK and double-click: checks the chosen name in the settings file and says
// where the program goes on, as AfterSignIn asks.
class SignIn
{
public:
    explicit SignIn(AppServices& services);

    // entry: the selected list entry, or none.
    SignInOutcome SignInAs(const std::optional<QString>& entry);

private:
    AppServices& m_services;
    UserRegistry m_registry;
};
