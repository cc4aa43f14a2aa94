#pragma once

#include "options/PasswordAsker.h"

class QWidget;

// The password box: a password field that shows no characters.
class QtPasswordAsker final : public PasswordAsker
{
public:
    std::optional<QString> askPassword(const QString& prompt) override;
    void setParent(QWidget* parent) { m_parent = parent; }

private:
    QWidget* m_parent = nullptr;
};
