#pragma once

class QCoreApplication;

// The toolkit's own texts (the buttons of question boxes, the file and print dialogs) in Japanese,
// whatever the desktop's language is, so that no English word shows on a window of the program.
namespace ToolkitTexts {

// Loads the toolkit's Japanese catalogue into application, which keeps it, with the few texts it
// lacks; false when the catalogue is not installed (the toolkit's texts then stay in English).
// Where the desktop's language is not Japanese, the toolkit's own file dialogs are used in place of
// the desktop's, whose texts would be in that language.
bool install(QCoreApplication& application);

} // namespace ToolkitTexts
