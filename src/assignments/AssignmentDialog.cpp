#include "assignments/AssignmentDialog.h"

#include "japanese/JapaneseList.h"
#include "look/AccessibleRoles.h"
#include "report/ReportFigures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

namespace {

const QStringList kGoals{QStringLiteral("時間いっぱいの練習の回数"), QStringLiteral("スコア"),
                         QStringLiteral("速さ（１分あたり）"), QStringLiteral("級に合格")};

} // namespace

AssignmentDialog::AssignmentDialog(const Assignment& assignment, const QStringList& levelNames,
                                   QWidget* parent)
    : QDialog(parent), m_assignment(assignment)
{
    setObjectName(QStringLiteral("AssignmentDialog"));
    setWindowTitle(QStringLiteral("課題の設定"));
    setAccessibleName(QStringLiteral("課題の設定"));
    auto* form = new QFormLayout(this);
    m_title = new QLineEdit(assignment.title);
    m_title->setObjectName(QStringLiteral("AssignmentTitle"));
    m_title->setMaxLength(200);
    m_drill = new QComboBox;
    m_drill->setObjectName(QStringLiteral("AssignmentDrill"));
    for (const Drill drill : {Drill::Position, Drill::Word, Drill::Japanese})
        m_drill->addItem(ReportFigures::drillName(drill), int(drill));
    m_course = new QComboBox;
    m_course->setObjectName(QStringLiteral("AssignmentCourse"));
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("AssignmentMode"));
    for (int mode = 0; mode < 3; ++mode)
        m_mode->addItem(ReportFigures::timeModeName(mode), mode);
    m_goal = new QComboBox;
    m_goal->setObjectName(QStringLiteral("AssignmentGoal"));
    m_goal->addItems(kGoals);
    m_target = new QSpinBox;
    m_target->setObjectName(QStringLiteral("AssignmentTarget"));
    m_target->setRange(1, 100000);
    m_level = new QComboBox;
    m_level->setObjectName(QStringLiteral("AssignmentLevel"));
    m_level->addItems(levelNames);
    m_from = new QDateEdit(assignment.firstDay);
    m_from->setObjectName(QStringLiteral("AssignmentFrom"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(assignment.lastDay);
    m_to->setObjectName(QStringLiteral("AssignmentTo"));
    m_to->setCalendarPopup(true);
    m_closed = new QCheckBox(QStringLiteral("締め切る(&K)"));
    m_closed->setObjectName(QStringLiteral("AssignmentClosed"));
    m_closed->setChecked(assignment.closed);
    form->addRow(QStringLiteral("題名(&T):"), m_title);
    form->addRow(QStringLiteral("練習(&L):"), m_drill);
    form->addRow(QStringLiteral("コース(&O):"), m_course);
    form->addRow(QStringLiteral("時間(&M):"), m_mode);
    form->addRow(QStringLiteral("目標(&G):"), m_goal);
    form->addRow(QStringLiteral("目標の数(&N):"), m_target);
    form->addRow(QStringLiteral("級(&V):"), m_level);
    form->addRow(QStringLiteral("初日(&F):"), m_from);
    form->addRow(QStringLiteral("最終日(&E):"), m_to);
    form->addRow(m_closed);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("AssignmentProblem"));
    AccessibleRoles::setNote(*m_problem);
    form->addRow(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &AssignmentDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_drill, &QComboBox::currentIndexChanged, this, [this] { fillCourses(); });
    connect(m_goal, &QComboBox::currentIndexChanged, this, [this](int goal) {
        m_target->setEnabled(goal != int(AssignmentGoal::Level));
        m_level->setEnabled(goal == int(AssignmentGoal::Level));
    });
    choose(assignment.drill, assignment.course, assignment.timeMode, assignment.goal, assignment.target);
    m_level->setCurrentText(assignment.level);
}

void AssignmentDialog::fillCourses()
{
    const Drill drill = Drill(m_drill->currentData().toInt());
    m_course->clear();
    for (int course = 0; course < ReportFigures::courseCount(drill); ++course) {
        // The registered lists are each PC's own: no class can be set them.
        if ((drill == Drill::Japanese && course / 2 == JapaneseList::kRegisteredList) ||
            (drill == Drill::Word && course == 8))
            continue;
        m_course->addItem(ReportFigures::courseName(drill, course), course);
    }
}

void AssignmentDialog::setTitle(const QString& title)
{
    m_title->setText(title);
}

void AssignmentDialog::choose(Drill drill, int course, int timeMode, AssignmentGoal goal, int target)
{
    m_drill->setCurrentIndex(std::max(0, m_drill->findData(int(drill))));
    fillCourses();
    m_course->setCurrentIndex(std::max(0, m_course->findData(course)));
    m_mode->setCurrentIndex(std::clamp(timeMode, 0, 2));
    m_goal->setCurrentIndex(int(goal));
    m_target->setValue(std::max(1, target));
    m_target->setEnabled(goal != AssignmentGoal::Level);
    m_level->setEnabled(goal == AssignmentGoal::Level);
}

Assignment AssignmentDialog::assignment() const
{
    Assignment a = m_assignment;
    a.title = m_title->text().trimmed();
    a.drill = Drill(m_drill->currentData().toInt());
    a.course = m_course->currentData().toInt();
    a.inputWay = a.drill == Drill::Japanese ? a.course % 2 : 0;
    a.listName = a.drill == Drill::Japanese && a.course / 2 < int(JapaneseList::Table.size())
                     ? JapaneseList::Table[size_t(a.course / 2)].listName.toString()
                     : QString();
    a.timeMode = m_mode->currentData().toInt();
    a.goal = AssignmentGoal(m_goal->currentIndex());
    a.target = m_target->value();
    a.level = a.goal == AssignmentGoal::Level ? m_level->currentText() : QString();
    a.firstDay = m_from->date();
    a.lastDay = m_to->date();
    a.closed = m_closed->isChecked();
    return a;
}

void AssignmentDialog::accept()
{
    const Assignment a = assignment();
    // Said as an alert, the cursor put where it is mended.
    const auto refuse = [this](const QString& problem, QWidget* mend) {
        m_problem->setText(problem);
        AccessibleRoles::announce(*m_problem);
        mend->setFocus();
    };
    if (a.title.isEmpty())
        return refuse(QStringLiteral("題名を入れてください。"), m_title);
    if (a.lastDay < a.firstDay)
        return refuse(QStringLiteral("最終日は初日と同じか、その後の日にしてください。"), m_to);
    if (a.goal == AssignmentGoal::Level && a.level.isEmpty())
        return refuse(QStringLiteral("合格する級を選んでください。"), m_level);
    QDialog::accept();
}
