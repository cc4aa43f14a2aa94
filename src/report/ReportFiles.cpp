/*
 * Handles the way out of a report window, to files and to the printer: the buttons, the questions
 * about paths, the writing and the messages about how it went. To save, a caller asks for a path,
 * stops if it is empty, and passes it with the bytes to write(), which reports success or failure
 * itself. A successful save sets the folder that later suggestions start from, for printing to a
 * file as well. Printing and previewing set up a printer and leave the drawing to the caller's
 * paint function.
 */
#include "report/ReportFiles.h"

#include "app/AppServices.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "practice/DateTimeSource.h"
#include "settings/DurableFile.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include <optional>
#include <utility>

ReportFiles::ReportFiles(AppServices& services, QWidget* window, QString title)
    : m_services(services), m_window(window), m_title(std::move(title))
{}

// The returned array has the order of the actions table, so callers can connect the buttons by
// position. The object names identify them independently of the Japanese labels.
std::array<QPushButton*, 4> ReportFiles::addButtons(QBoxLayout* row)
{
    const std::array<std::pair<QString, QString>, 4> actions{{
        {QStringLiteral("Print"), QStringLiteral("印刷(&P)...")},
        {QStringLiteral("Preview"), QStringLiteral("印刷プレビュー(&V)...")},
        {QStringLiteral("SavePdf"), QStringLiteral("PDF保存(&D)...")},
        {QStringLiteral("SaveCsv"), QStringLiteral("CSV出力(&S)...")},
    }};
    std::array<QPushButton*, 4> buttons{};
    for (size_t i = 0; i < actions.size(); ++i) {
        buttons[i] = new QPushButton(actions[i].second);
        buttons[i]->setObjectName(actions[i].first);
        // Inside a dialog a push button is otherwise auto-default, and pressing Enter could start
        // printing or saving.
        buttons[i]->setAutoDefault(false);
        row->addWidget(buttons[i]);
    }
    return buttons;
}

QCheckBox* ReportFiles::makeCp932Choice()
{
    auto* cp932 = new QCheckBox(QStringLiteral("CSVをCP932で書く(&J)"));
    cp932->setObjectName(QStringLiteral("Cp932"));
    cp932->setToolTip(QStringLiteral("古い表計算ソフト向けです。ふだんはUTF-8（BOM付き）で書きます。"));
    return cp932;
}

// Replaces characters that file systems reserve, and control characters, one for one: a/b:c
// becomes a_b_c. An empty name stays empty.
QString ReportFiles::fileNameOf(const QString& name)
{
    QString file = name.trimmed();
    for (QChar& c : file) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return file;
}

QString ReportFiles::suggestedPath(const QString& name, const QString& extension) const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder used last may be gone by now, and the documents folder may not exist; the home
    // folder is the last resort.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString date = m_services.clock.now().toString(QStringLiteral("yyyyMMdd"));
    return QDir(folder).filePath(name + u'_' + date + extension);
}

QString ReportFiles::askPath(const QString& name, const QString& extension, const QString& filter)
{
    const std::optional<QString> chosen =
        m_services.files.saveFile(m_window, m_title, suggestedPath(name, extension), filter);
    // An empty path means that nothing is to be written, whether the dialog was cancelled or
    // replacing was refused. Callers must test for it.
    if (!chosen || chosen->isEmpty())
        return {};
    QString path = *chosen;
    // Only a name without a suffix is completed, so report becomes report.pdf, while a suffix the
    // user typed is kept even if it is a different one.
    if (QFileInfo(path).suffix().isEmpty())
        path += extension;
    // Checked after the suffix is added, since that can turn a new name into the name of an
    // existing file.
    if (QFileInfo::exists(path) &&
        !m_services.boxes.askYesNo(
            QStringLiteral("%1 はすでにあります。置き換えますか？").arg(QDir::toNativeSeparators(path)),
            m_title)) {
        status(QStringLiteral("保存しませんでした"));
        return {};
    }
    return path;
}

QString ReportFiles::askPdfPath(const QString& name)
{
    return askPath(name, QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
}

QString ReportFiles::askCsvPath(const QString& name)
{
    return askPath(name, QStringLiteral(".csv"), QStringLiteral("CSV (*.csv)"));
}

bool ReportFiles::write(const QString& path, const QByteArray& bytes)
{
    if (!DurableFile::replace(path, bytes)) {
        cannotWrite(path);
        return false;
    }
    // Reached only after the file was replaced, so a failed write changes neither the remembered
    // folder nor the status text.
    saved(path);
    return true;
}

void ReportFiles::saved(const QString& path)
{
    m_folder = QFileInfo(path).absolutePath();
    status(QStringLiteral("%1 に保存しました").arg(QDir::toNativeSeparators(path)));
}

void ReportFiles::status(const QString& text) const
{
    // The status label is optional; without one the text is dropped.
    if (m_status)
        m_status->setText(text);
}

void ReportFiles::warning(const QString& text) const
{
    m_services.boxes.warning(text, m_title);
}

void ReportFiles::cannotWrite(const QString& path) const
{
    warning(QStringLiteral("%1 に書き込めませんでした。フォルダーや空き容量を確かめてください。")
                .arg(QDir::toNativeSeparators(path)));
}

void ReportFiles::notInCp932() const
{
    warning(QStringLiteral("CP932 で表せない文字があります。UTF-8 で書いてください。"));
}

void ReportFiles::setUpPrinter(QPrinter& printer, const QString& name) const
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Printed to a file, the dialog proposes the document's name, as the PDF is named.
    printer.setDocName(QFileInfo(suggestedPath(name, QString())).fileName());
}

void ReportFiles::print(const QString& name, const std::function<void(QPrinter&)>& paint) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, name);
    QPrintDialog dialog(&printer, m_window);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // Printed to a PDF file, the toolkit's dialog proposes the working or home folder as it shows;
    // once it is shown, the file goes where the report's files went last, as saving a PDF does.
    const QString proposed = QDir::toNativeSeparators(suggestedPath(name, QStringLiteral(".pdf")));
    // The timer is set before exec() and fires in the dialog's own event loop, once its widgets
    // are there. A dialog without a field of that name is left as it is. With the dialog as
    // context, the call is dropped if the dialog goes first.
    QTimer::singleShot(0, &dialog, [&dialog, proposed] {
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(proposed);
    });
    if (dialog.exec() == QDialog::Accepted)
        paint(printer);
}

void ReportFiles::preview(const QString& name, const std::function<void(QPrinter&)>& paint) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, name);
    QPrintPreviewDialog preview(&printer, m_window);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // The preview asks for the pages again when its settings change, so paint may run several
    // times and must draw the whole document each time. Capturing it by reference works because
    // exec() returns only after the preview is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, m_window,
                     [&paint](QPrinter* target) { paint(*target); });
    preview.exec();
}
