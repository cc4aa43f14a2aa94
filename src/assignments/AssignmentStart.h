#pragma once

#include "app/Navigator.h"
#include "history/Assignment.h"

#include <optional>

struct AppState;
class MessageBoxes;

// Sets a run up exactly as the assignment asks, as the drill's setup dialog would (the row group or
// list loaded, the course, input way and time mode set), and says which practice window comes next;
// none, after the setup told why, when the list cannot be used or names nothing this version has.
namespace AssignmentStart {

std::optional<WindowId> prepare(AppState& state, MessageBoxes& boxes, const Assignment& assignment);

} // namespace AssignmentStart
