#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The entries of the score view selection and the view each one opens.
namespace ScoreSelection {

// In list order: views 1 to 4. There is no entry for the unlimited mode, which keeps no records.
QStringList entries();

// The view of a selected entry's text; nullopt for an empty text (nothing selected) or any
// text that is not an entry.
std::optional<int16_t> viewOf(const QString& selectedText);

} // namespace ScoreSelection
