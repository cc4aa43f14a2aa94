/*
 * Supplies the shared setup dialog with the word drill's texts and list names, and turns its start
 * into a WordSetup call whose outcome either opens the word run or returns to the list.
 */
#include "word/Ttango.h"

#include "app/AppServices.h"
#include "word/WordLists.h"
#include "word/WordSetup.h"

#include <QKeyEvent>

namespace {

SetupDialog::Texts texts()
{
    QStringList lists;
    // Names go in table order, so an index here is the same index in WordLists::Table.
    for (const WordLists::WordListFile& list : WordLists::Table)
        lists.append(list.listName.toString());
    return {QStringLiteral("Ttango"), QStringLiteral("単語練習"), QStringLiteral("練習単語"), lists};
}

} // namespace

Ttango::Ttango(AppServices& services, QWidget* parent) : SetupDialog(services, texts(), parent) {}

void Ttango::start()
{
    WordSetup setup(m_services.state, m_services.boxes);
    if (setup.Start(selectedCourse(), timeModeText()) != WordSetupOutcome::Confirmed) {
        focusList();
        return;
    }
    goOn(WindowId::WordRun);
}

bool Ttango::listKeyPress(const QKeyEvent& key)
{
    // Enter only moves on; other characters keep the list's own search by first letter.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    focusCombo();
    return true;
}
