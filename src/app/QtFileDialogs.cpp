/*
 * Shows Qt's file choosers and turns the empty path of a cancelled dialog into nullopt, so a
 * caller gets either a path or nothing.
 */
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

std::optional<QString> QtFileDialogs::saveFile(QWidget* parent, const QString& caption,
                                               const QString& suggested, const QString& filter)
{
    // DontConfirmOverwrite makes the dialog accept an existing file without asking, so the
    // returned path may name one.
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
