#include "scores/ScoreSelection.h"

#include "scores/ScoreTable.h"

namespace ScoreSelection {

// Each entry reads as the caption of the table it opens.
QStringList entries()
{
    QStringList texts;
    for (int16_t view = ScoreTable::kFirstView; view <= ScoreTable::kLastView; ++view)
        texts.append(ScoreTable::viewCaption(view));
    return texts;
}

std::optional<int16_t> viewOf(const QString& selectedText)
{
    if (selectedText.isEmpty())
        return std::nullopt;
    for (int16_t view = ScoreTable::kFirstView; view <= ScoreTable::kLastView; ++view) {
        if (ScoreTable::viewCaption(view) == selectedText)
            return view;
    }
    return std::nullopt;
}

} // namespace ScoreSelection
