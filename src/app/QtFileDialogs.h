/*
 * Puts Qt's own file dialogs behind the FileDialogs interface; the class adds no state, and a
 * cancelled dialog gives nullopt.
 */
#pragma once

#include "app/FileDialogs.h"

class QtFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                    const QString& filter) override;
};
