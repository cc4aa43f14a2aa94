/*
 * Turns an assignment into a form and the form back into an assignment. The constructor builds the
 * rows from top to bottom, connects the signals and then lets choose put the given values into the
 * widgets. The course list depends on the drill, so it is filled again when the drill changes.
 * Reading back starts from the copy kept at construction and lays the widgets' values over it.
 * While ask waits in its own event loop, OK (after its checks) or cancel goes through finish,
 * which records the answer and emits the signal that ends the wait.
 */
#include "assignments/AssignmentDialog.h"

#include "japanese/JapaneseList.h"
#include "look/AccessibleRoles.h"
#include "look/WindowLook.h"
#include "report/ReportFigures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The position in this list is cast to AssignmentGoal and back, so the entries must stay in the
// order of the enum's values.
const QStringList kGoals{QStringLiteral("時間いっぱいの練習の回数"), QStringLiteral("スコア"),
                         QStringLiteral("速さ（１分あたり）"), QStringLiteral("級に合格")};

} // namespace

AssignmentDialog::AssignmentDialog(const Assignment& assignment, const QStringList& levelNames,
                                   QWidget* parent)
    : BevelDialog(parent), m_assignment(assignment)
{
    setObjectName(QStringLiteral("AssignmentDialog"));
    setUpFrame(QStringLiteral("課題の設定"), QSize(440, 452));
    setAccessibleName(QStringLiteral("課題の設定"));

    // One row a field: its label on the left, which names it and gives its access key.
    constexpr int kLabelLeft = 16;
    constexpr int kLabelWidth = 112;
    constexpr int kFieldLeft = 136;
    constexpr int kFieldWidth = 280;
    // Rows start at 16 and lie 32 apart: after nine labelled fields the check box, the tenth row,
    // is at 16 + 9 * 32 = 304.
    constexpr int kPitch = 32;
    int top = 16;
    std::vector<FramedControl> framed;
    // The type of the member passed in decides which widget is made. Each call moves top down one
    // row, so the order of the calls is the order on the screen. The buddy link lets the label's
    // access key move the focus to the control.
    const auto field = [&]<typename Control>(Control*& control, const char* name, const QString& caption) {
        auto* label = WindowLook::place<QLabel>(this, QString::fromLatin1(name) + QStringLiteral("Label"),
                                                QRect(kLabelLeft, top + 4, kLabelWidth, 20));
        label->setText(caption);
        control = WindowLook::place<Control>(this, QString::fromLatin1(name),
                                             QRect(kFieldLeft, top, kFieldWidth, 25));
        label->setBuddy(control);
        framed.push_back({control, -3});
        top += kPitch;
    };
    field(m_title, "AssignmentTitle", QStringLiteral("題名(&T):"));
    m_title->setText(assignment.title);
    // A given title longer than 200 characters is cut to that length here, as the text is already
    // set.
    m_title->setMaxLength(200);
    field(m_drill, "AssignmentDrill", QStringLiteral("練習(&L):"));
    for (const Drill drill : {Drill::Position, Drill::Word, Drill::Japanese})
        m_drill->addItem(ReportFigures::drillName(drill), int(drill));
    // The list stays empty until choose fills it for the drill at the end of the constructor.
    field(m_course, "AssignmentCourse", QStringLiteral("コース(&O):"));
    field(m_mode, "AssignmentMode", QStringLiteral("時間(&M):"));
    for (int mode = 0; mode < 3; ++mode)
        m_mode->addItem(ReportFigures::timeModeName(mode), mode);
    field(m_goal, "AssignmentGoal", QStringLiteral("目標(&G):"));
    m_goal->addItems(kGoals);
    field(m_target, "AssignmentTarget", QStringLiteral("目標の数(&N):"));
    m_target->setRange(1, 100000);
    field(m_level, "AssignmentLevel", QStringLiteral("級(&V):"));
    m_level->addItems(levelNames);
    field(m_from, "AssignmentFrom", QStringLiteral("初日(&F):"));
    m_from->setDate(assignment.firstDay);
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    field(m_to, "AssignmentTo", QStringLiteral("最終日(&E):"));
    m_to->setDate(assignment.lastDay);
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_closed = WindowLook::place<QCheckBox>(this, QStringLiteral("AssignmentClosed"),
                                            QRect(kFieldLeft, top, kFieldWidth, 25));
    m_closed->setText(QStringLiteral("締め切る(&K)"));
    m_closed->setChecked(assignment.closed);
    top += kPitch;
    // Two lines, so that the longest problem is read whole.
    m_problem = WindowLook::place<QLabel>(this, QStringLiteral("AssignmentProblem"),
                                          QRect(kLabelLeft, top, kFieldLeft + kFieldWidth - kLabelLeft, 40));
    m_problem->setWordWrap(true);
    m_problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AccessibleRoles::setNote(*m_problem);
    top += 48;
    m_ok = WindowLook::placeButton(this, QStringLiteral("AssignmentOk"), QStringLiteral("OK"),
                                   QRect(kFieldLeft + kFieldWidth - 170, top, 81, 25));
    m_cancel = WindowLook::placeButton(this, QStringLiteral("AssignmentCancel"), QStringLiteral("ｷｬﾝｾﾙ"),
                                       QRect(kFieldLeft + kFieldWidth - 81, top, 81, 25));
    setDefaultButton(m_ok);
    setCancelButton(m_cancel);
    for (QPushButton* button : {m_ok, m_cancel})
        WindowLook::useWindowColour(*button);
    framed.push_back({m_ok, -3});
    framed.push_back({m_cancel, -3});
    setBevels(std::move(framed));
    WindowLook::fitClientToChildren(*this);

    connect(m_ok, &QPushButton::clicked, this, &AssignmentDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    // Connected after the drills were added, because the first item added to an empty list changes
    // the current index and would already call this.
    connect(m_drill, &QComboBox::currentIndexChanged, this, [this] { fillCourses(); });
    connect(m_goal, &QComboBox::currentIndexChanged, this, [this](int goal) {
        m_target->setEnabled(goal != int(AssignmentGoal::Level));
        m_level->setEnabled(goal == int(AssignmentGoal::Level));
    });
    // Comes after the connections and after the lists are filled, since it picks among the items
    // that exist by then.
    choose(assignment.drill, assignment.course, assignment.timeMode, assignment.goal, assignment.target);
    m_level->setCurrentText(assignment.level);
}

// The course number is kept as item data because skipped courses shift the positions: whatever
// follows a skipped course sits at an index lower than its number. For the Japanese drill course /
// 2 is the list and course % 2 the input way, so one registered list takes out two courses.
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

// Values the lists do not hold fall back instead of failing: an unknown drill or course selects
// the first entry, the time mode is held to 0 to 2 and the target to at least 1.
void AssignmentDialog::choose(Drill drill, int course, int timeMode, AssignmentGoal goal, int target)
{
    m_drill->setCurrentIndex(std::max(0, m_drill->findData(int(drill))));
    // Needed although a change of drill fills the list too: setting the index that is already
    // current sends no signal, so with the first drill the courses would stay empty. It must also
    // come before the course is looked up.
    fillCourses();
    m_course->setCurrentIndex(std::max(0, m_course->findData(course)));
    m_mode->setCurrentIndex(std::clamp(timeMode, 0, 2));
    m_goal->setCurrentIndex(int(goal));
    m_target->setValue(std::max(1, target));
    // Set here as well as in the signal handler, which does not run when the goal's index stays
    // the same. With goal 0 on a new dialog the level list would otherwise remain enabled.
    m_target->setEnabled(goal != AssignmentGoal::Level);
    m_level->setEnabled(goal == AssignmentGoal::Level);
}

// Fields without a control keep the values the dialog was given. The result is not checked here;
// accept does that.
Assignment AssignmentDialog::assignment() const
{
    Assignment a = m_assignment;
    a.title = m_title->text().trimmed();
    a.drill = Drill(m_drill->currentData().toInt());
    a.course = m_course->currentData().toInt();
    // Japanese course 5 gives input way 5 % 2 = 1 and the list at 5 / 2 = 2 in the table. Other
    // drills get input way 0 and no list name.
    a.inputWay = a.drill == Drill::Japanese ? a.course % 2 : 0;
    a.listName = a.drill == Drill::Japanese && a.course / 2 < int(JapaneseList::Table.size())
                     ? JapaneseList::Table[size_t(a.course / 2)].listName.toString()
                     : QString();
    a.timeMode = m_mode->currentData().toInt();
    a.goal = AssignmentGoal(m_goal->currentIndex());
    a.target = m_target->value();
    // The level is left empty for the other goals, while the target is stored even when the goal
    // is a level.
    a.level = a.goal == AssignmentGoal::Level ? m_level->currentText() : QString();
    a.firstDay = m_from->date();
    a.lastDay = m_to->date();
    a.closed = m_closed->isChecked();
    return a;
}

// The checks run in order and the first that fails ends the method, leaving the dialog open with
// its message. A title of blanks counts as empty because it was trimmed, and a period of a single
// day passes.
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
    // The level text is empty when the dialog was given no level names.
    if (a.goal == AssignmentGoal::Level && a.level.isEmpty())
        return refuse(QStringLiteral("合格する級を選んでください。"), m_level);
    finish(true);
}

// The answer is stored before the signal goes out, because ask returns it once the signal has
// ended its loop.
void AssignmentDialog::finish(bool accepted)
{
    m_accepted = accepted;
    closeDialog();
    Q_EMIT finished(accepted);
}

// Clearing the answer first keeps an earlier OK from being reported when the same dialog is asked
// again.
bool AssignmentDialog::ask()
{
    m_accepted = false;
    // Must precede show: Qt does not apply a change of modality to a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop waiting;
    connect(this, &AssignmentDialog::finished, &waiting, &QEventLoop::quit);
    show();
    m_title->setFocus();
    waiting.exec();
    return m_accepted;
}
