#pragma once

#include "history/Assignment.h"

#include "look/BevelDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "課題の設定": one assignment's title, drill with its course (the Japanese drill: list and input way),
// time mode, goal and period, and whether it is closed. Accepted only with a title and a sound period.
// Opened modal over the class view (ask); OK and ｷｬﾝｾﾙ close it and say how (finished).
class AssignmentDialog final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssignmentDialog)

public:
    AssignmentDialog(const Assignment& assignment, const QStringList& levelNames, QWidget* parent = nullptr);

    // The assignment as the controls set it (uid and class as given).
    Assignment assignment() const;
    void setTitle(const QString& title);
    void choose(Drill drill, int course, int timeMode, AssignmentGoal goal, int target);

    // Shows the dialog modal and waits until it is closed; true when OK took the assignment.
    bool ask();
    bool isAccepted() const { return m_accepted; }

Q_SIGNALS:
    void finished(bool accepted);

private:
    void fillCourses();
    void accept();
    void finish(bool accepted);

    Assignment m_assignment;
    QLineEdit* m_title = nullptr;
    QComboBox* m_drill = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_goal = nullptr;
    QSpinBox* m_target = nullptr;
    QComboBox* m_level = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_closed = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_accepted = false;
};
