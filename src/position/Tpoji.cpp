/*
 * Fills the common setup dialog with the position drill's texts and decides what follows when the
 * user starts. The list is built from the same table that PositionSetup searches, so a selected
 * text matches its row group exactly.
 */
#include "position/Tpoji.h"

#include "app/AppServices.h"
#include "position/PositionSetup.h"
#include "practice/KeyboardModel.h"

namespace {

SetupDialog::Texts texts()
{
    QStringList groups;
    for (const KeyboardModel::RowGroup& group : KeyboardModel::RowGroups)
        groups.append(group.listText.toString());
    return {QStringLiteral("Tpoji"), QStringLiteral("ポジション練習"), QStringLiteral("練習ポジション"),
            groups};
}

} // namespace

Tpoji::Tpoji(AppServices& services, QWidget* parent) : SetupDialog(services, texts(), parent) {}

void Tpoji::start()
{
    PositionSetup setup(m_services.state, m_services.boxes);
    // The warning has already been shown by this call, so only the focus is left to set.
    if (setup.ConfirmPositionSetup(selectedCourse(), timeModeText()) == SetupOutcome::NoGroupChosen) {
        focusList();
        return;
    }
    goOn(WindowId::PositionRun);
}

bool Tpoji::listKeyPress(const QKeyEvent& /*key*/)
{
    // Every character, Enter included, moves on; the list still gets the key.
    focusCombo();
    return false;
}
