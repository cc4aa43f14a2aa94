#pragma once

class QCoreApplication;

// The toolkit's own texts (the buttons of question boxes, the file and print dialogs) in Japanese,
// whatever the desktop's language is, so that no English word shows on a window of the program.
namespace ToolkitTexts {

// Loads the toolkit's Japanese catalogue into application, which keeps it; false when the
// catalogue is not installed (the toolkit's texts then stay in English).
bool install(QCoreApplication& application);

} // namespace ToolkitTexts
