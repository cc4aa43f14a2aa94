#pragma once

#include "history/Assignment.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

// "課題の設定": one assignment's title, drill with its course (the Japanese drill: list and input way),
// time mode, goal and period, and whether it is closed. Accepted only with a title.
class AssignmentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssignmentDialog)

public:
    AssignmentDialog(const Assignment& assignment, const QStringList& levelNames, QWidget* parent = nullptr);

    // The assignment as the controls set it (uid and class as given).
    Assignment assignment() const;
    void setTitle(const QString& title);
    void choose(Drill drill, int course, int timeMode, AssignmentGoal goal, int target);

private:
    void fillCourses();
    void accept() override;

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
};
