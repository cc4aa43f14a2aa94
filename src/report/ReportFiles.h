#pragma once

#include <QString>

#include <array>
#include <functional>

struct AppServices;
class QBoxLayout;
class QByteArray;
class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;
class QWidget;

// The files and printouts of a window that shows a sheet, by the same rules in every such window:
// a name of the window's own with the day, proposed in the folder last saved to; an existing
// file replaced only once the user agrees; the bytes written whole or not at all; the outcome
// told in the window's status line or a message under the window's title.
class ReportFiles final
{
public:
    ReportFiles(AppServices& services, QWidget* window, QString title);

    // The buttons print, preview, save as PDF and as CSV, in that order, added to row.
    static std::array<QPushButton*, 4> addButtons(QBoxLayout* row);
    // The choice of CP932 in place of UTF-8 for the CSV.
    static QCheckBox* makeCp932Choice();

    // The label that tells what was saved; none until the window has made it.
    void setStatus(QLabel* status) { m_status = status; }
    // The folder last saved to, kept by the window between sessions; empty before any.
    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }

    // A name as a file name: the characters that no file name may hold become "_".
    static QString fileNameOf(const QString& name);
    // name, the day and extension, in the folder last saved to, else the documents or home folder.
    QString suggestedPath(const QString& name, const QString& extension) const;
    // The path to write to, once the user agreed to replace an existing file; empty for none.
    QString askPath(const QString& name, const QString& extension, const QString& filter);
    QString askPdfPath(const QString& name);
    QString askCsvPath(const QString& name);
    // false, after saying why, when nothing was written.
    bool write(const QString& path, const QByteArray& bytes);
    void saved(const QString& path);
    void status(const QString& text) const;
    void warning(const QString& text) const;
    void cannotWrite(const QString& path) const;
    void notInCp932() const;

    // The printer as the print dialog and the preview get it, named as the PDF would be.
    void setUpPrinter(QPrinter& printer, const QString& name) const;
    void print(const QString& name, const std::function<void(QPrinter&)>& paint) const;
    void preview(const QString& name, const std::function<void(QPrinter&)>& paint) const;

private:
    AppServices& m_services;
    QWidget* m_window;
    QString m_title;
    QLabel* m_status = nullptr;
    QString m_folder;
};
