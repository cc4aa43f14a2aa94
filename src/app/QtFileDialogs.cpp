#include "app/QtFileDialogs.h"

#include <QFileDialog>

std::optional<QString> QtFileDialogs::openFile(QWidget* parent, const QString& caption, const QString& folder,
                                               const QString& filter)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, folder, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
