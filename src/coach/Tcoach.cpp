/*
 * Runs the setup dialog of the weak-key drill: the chosen course and time mode go into the shared
 * AppState, then the run window opens and reads the course from there.
 */
#include "coach/Tcoach.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "coach/CoachSession.h"
#include "practice/TimeModeChoice.h"

Tcoach::Tcoach(AppServices& services, QWidget* parent)
    : SetupDialog(services,
                  {QStringLiteral("Tcoach"), QStringLiteral("苦手克服練習"), QStringLiteral("練習するキー"),
                   CoachSession::familyNames()},
                  parent)
{}

void Tcoach::start()
{
    // The course number is the name's place in the list. An unknown or missing choice gives -1,
    // which warns and returns before any state is changed.
    const int family = int(CoachSession::familyNames().indexOf(selectedCourse()));
    if (family < 0) {
        m_services.boxes.warning(QStringLiteral("練習するキーを") + m_services.state.CrLf +
                                     QStringLiteral("選んでください"),
                                 QStringLiteral("練習するキー"));
        focusList();
        return;
    }
    AppState& state = m_services.state;
    state.CourseNo = int16_t(family);
    TimeModeChoice::apply(timeModeText(), state.TimeMode);
    goOn(WindowId::CoachRun);
}

bool Tcoach::listKeyPress(const QKeyEvent& /*key*/)
{
    focusCombo();
    return false;
}
