#pragma once

#include "look/BevelDialog.h"

#include <QPointer>

struct AppServices;
class QLabel;
class QListWidget;
class QPushButton;
class Tscore;

// The score view selection: the user picks one of the four best-result tables and OK (or a
// double click) opens it in a score window over this dialog, which stays open with its selection.
// The dialog stays usable while a score window is open; OK then only brings that window to the
// front, its table unchanged. The score window is a child window of this dialog, so "ｷｬﾝｾﾙ" here
// takes an open score window with it and no score window outlives its selection dialog.
class Tsmode final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tsmode)

public:
    explicit Tsmode(AppServices& services, QWidget* parent = nullptr);

    // The open score window, if there is one.
    Tscore* scoreWindow() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    void Command1_Click();
    void List1_DblClick();
    void Command2_Click();
    void openChosenTable();

    AppServices& m_services;
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QPointer<Tscore> m_score;
};
