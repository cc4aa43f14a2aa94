#pragma once

#include "app/Navigator.h"
#include "look/BevelDialog.h"

#include <QStringList>

struct AppServices;
class QComboBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

// Base of the two drills' setup dialogs: a list of courses, the time mode, OK and "ｷｬﾝｾﾙ", with a
// sunken bevel around the list, the combo and the buttons. Made fresh for every opening: no course
// is chosen and the combo shows "３０秒モード". Escape cancels wherever the focus is and leads back
// to the practice menu; OK and a double click on a course start the drill. The dialog can be
// driven from the keyboard alone: arrows in the list, Enter, arrows in the combo, Enter, Enter.
class SetupDialog : public BevelDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString objectName;
        QString caption;
        QString listLabel;
        QStringList courses;
    };

protected:
    SetupDialog(AppServices& services, const Texts& texts, QWidget* parent);

    // OK and a double click in the list.
    virtual void start() = 0;
    // A key that types a character (Enter included, Tab not) while the list has the focus; true
    // swallows it. Any such key typed in the combo sends the focus on to OK, and the combo still
    // gets it.
    virtual bool listKeyPress(const QKeyEvent& key) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Moves the time mode and the buttons down by height and grows the dialog to match, leaving a
    // band of that height under the list for a control of the derived dialog; returns the band.
    QRect makeRoomBelowList(int height);

    // The chosen course's text; empty when none is chosen.
    QString selectedCourse() const;
    QString timeModeText() const;
    void focusList();
    void focusCombo();
    QWidget* okButton() const;
    // Closes the dialog, then opens the next window.
    void goOn(WindowId next);

    AppServices& m_services;

private:
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QLabel* m_label2 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
};
