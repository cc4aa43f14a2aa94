#pragma once

#include "look/BevelDialog.h"
#include "users/Registration.h"

struct AppServices;
class QLabel;
class QLineEdit;
class QPushButton;

// The registration dialog: registers a new name, or an existing one again, which resets its
// totals and records. A registration signs the user in and opens the practice menu.
class Tset final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tset)

public:
    explicit Tset(AppServices& services, QWidget* parent = nullptr);

private:
    void Command1_Click();
    void Command2_Click();

    AppServices& m_services;
    Registration m_registration;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};
