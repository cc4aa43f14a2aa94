#pragma once

#include <functional>

struct AppServices;
class QWidget;
class HistoryEraser;
class Ttitle;
class WindowFlow;

// The windows of the program as the window flow knows them, set up in one place for the
// application and for the tests that walk the program's paths.
namespace ProgramWindows {

// Every window but the title window, each made fresh by its factory when the flow shows it; the
// options dialog erases a user's history through historyEraser.
// serverWindowOpened is told of each report and class view made, with what reads it again.
using ServerWindowOpened = std::function<void(QWidget* window, std::function<void()> readAgain)>;
void registerAll(WindowFlow& flow, AppServices& services, HistoryEraser& historyEraser,
                 const ServerWindowOpened& serverWindowOpened = {});

// The title window is made once by the caller and only shown again by the flow; its "終了" ends
// the program, and so does the closing of the program's last open window.
void attachTitle(WindowFlow& flow, Ttitle& title);

} // namespace ProgramWindows
