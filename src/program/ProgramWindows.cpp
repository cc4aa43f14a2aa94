#include "program/ProgramWindows.h"

#include "app/AppServices.h"
#include "app/QuitWithLastWindow.h"
#include "app/Tmenu1.h"
#include "app/Ttitle.h"
#include "app/WindowFlow.h"
#include "assignments/Tassignments.h"
#include "classview/Tclass.h"
#include "coach/Tcoach.h"
#include "coach/Tmain4.h"
#include "japanese/JapaneseEditor.h"
#include "japanese/Tmain3.h"
#include "japanese/Tnihongo.h"
#include "options/OptionsDialog.h"
#include "position/Tmain.h"
#include "position/Tpoji.h"
#include "report/Treport.h"
#include "scores/Tsmode.h"
#include "users/Tset.h"
#include "users/UserSel.h"
#include "word/Tmain2.h"
#include "word/Ttango.h"
#include "word/WordEditor.h"

namespace {

template <class Window> void add(WindowFlow& flow, AppServices& services, WindowId id)
{
    flow.registerWindow(id, [&services] { return new Window(services); });
}

} // namespace

namespace ProgramWindows {

void registerAll(WindowFlow& flow, AppServices& services, HistoryEraser& historyEraser,
                 const ServerWindowOpened& serverWindowOpened)
{
    // One line per window that the flow can go on to.
    add<UserSel>(flow, services, WindowId::UserSelection);
    add<Tset>(flow, services, WindowId::Registration);
    add<Tmenu1>(flow, services, WindowId::PracticeMenu);
    add<Tpoji>(flow, services, WindowId::PositionSetup);
    add<Tmain>(flow, services, WindowId::PositionRun);
    add<Ttango>(flow, services, WindowId::WordSetup);
    add<Tmain2>(flow, services, WindowId::WordRun);
    add<Tnihongo>(flow, services, WindowId::JapaneseSetup);
    add<Tmain3>(flow, services, WindowId::JapaneseRun);
    add<Tcoach>(flow, services, WindowId::CoachSetup);
    add<Tmain4>(flow, services, WindowId::CoachRun);
    // The score table is made by the selection dialog, which it stays above.
    add<Tsmode>(flow, services, WindowId::ScoreSelection);
    add<WordEditor>(flow, services, WindowId::WordEditor);
    add<JapaneseEditor>(flow, services, WindowId::JapaneseEditor);
    flow.registerWindow(WindowId::Options,
                        [&services, &historyEraser] { return new OptionsDialog(services, &historyEraser); });
    // The two windows that read the server ask for its password once more as they open.
    flow.registerWindow(WindowId::Report, [&services, serverWindowOpened] {
        auto* report = new Treport(services);
        if (serverWindowOpened)
            serverWindowOpened(report, [report] { report->reload(); });
        return report;
    });
    flow.registerWindow(WindowId::ClassView, [&services, serverWindowOpened] {
        auto* view = new Tclass(services);
        if (serverWindowOpened)
            serverWindowOpened(view, [view] { view->load(); });
        return view;
    });
    add<Tassignments>(flow, services, WindowId::Assignments);
}

void attachTitle(WindowFlow& flow, Ttitle& title)
{
    flow.setTitleWindow(&title);
    // The program ends when the last of its windows closes, the version window counted.
    new QuitWithLastWindow(&title);
    QObject::connect(&title, &Ttitle::endProgramRequested, &WindowFlow::endProgram);
}

} // namespace ProgramWindows
