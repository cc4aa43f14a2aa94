#pragma once

#include "users/UserRegistry.h"

#include <QString>

struct AppServices;

enum class RegistrationOutcome
{
    // Refused, not confirmed or not written: the dialog keeps its text and the focus goes back to it.
    StayOpen,
    Registered, // the user is registered and signed in: the practice menu comes next
};

// The registration dialog's OK: checks the typed name, seeds the user's records (adding the name
// to the list only when it is new) and signs the user in with zero totals. When the files cannot
// be written, it says so and signs nobody in.
class Registration
{
public:
    explicit Registration(AppServices& services);

    RegistrationOutcome Register(const QString& typedText);

private:
    AppServices& m_services;
    UserRegistry m_registry;
};
