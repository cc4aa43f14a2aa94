#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file dialogs of the program, one seam for every window: the real one shows the desktop's
// dialog, tests answer it.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The file chosen to read, or none when the dialog was cancelled. filter as QFileDialog takes it
    // ("単語ファイル (*.dat);;すべてのファイル (*)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter) = 0;
    // The file to write, or none when the dialog was cancelled; suggested is the folder and name
    // proposed. The caller asks before replacing a file. A dialog that saves nothing answers as
    // cancelled.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                            const QString& filter)
    {
        (void)parent, (void)caption, (void)suggested, (void)filter;
        return std::nullopt;
    }
};
