#pragma once

#include "look/BevelDialog.h"
#include "users/SignIn.h"

struct AppServices;
class QListWidget;
class QPushButton;

// The sign-in dialog: lists the registered names and signs in the chosen one, then opens the
// practice menu or the score view selection, as AfterSignIn says.
class UserSel final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserSel)

public:
    explicit UserSel(AppServices& services, QWidget* parent = nullptr);

private:
    void signInSelected();
    void Command2_Click();

    AppServices& m_services;
    SignIn m_signIn;
    QListWidget* m_list1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};
