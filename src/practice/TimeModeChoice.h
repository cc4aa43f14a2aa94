#pragma once

#include <QString>
#include <QStringList>

#include "app/AppState.h"

// The time modes the drills' setup dialogs offer in their combo box.
namespace TimeModeChoice {

// In the order the combo lists them, the order of TimeModeValue.
const QStringList& texts();

// Sets timeMode from the combo's text. An edited text that names no mode keeps the mode of the
// last run set up, of either drill.
void apply(const QString& text, TimeModeValue& timeMode);

} // namespace TimeModeChoice
