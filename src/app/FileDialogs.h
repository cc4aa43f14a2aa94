#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file dialogs of the program: the real one shows the desktop's dialog, tests answer it.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The file chosen to read, or none when the dialog was cancelled. filter as QFileDialog takes it
    // ("単語ファイル (*.dat);;すべてのファイル (*)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter) = 0;
};
