#pragma once

#include "look/BevelDialog.h"

struct AppServices;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The position drill's setup dialog: which row group to practise and for how long. Made fresh
// for every opening; confirming opens the practice window, cancelling the practice menu.
class Tpoji final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tpoji)

public:
    explicit Tpoji(AppServices& services, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConfirmPositionSetup();
    void cancel();

    AppServices& m_services;
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QLabel* m_label2 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};
