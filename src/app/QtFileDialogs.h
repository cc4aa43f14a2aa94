#pragma once

#include "app/FileDialogs.h"

class QtFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) override;
};
