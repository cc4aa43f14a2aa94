#pragma once

#include "app/Navigator.h"
#include "app/QtServerWaiting.h"
#include "history/HistoryStore.h"
#include "report/ReportCsv.h"
#include "report/ReportFigures.h"
#include "report/Certificate.h"
#include "report/ReportFiles.h"
#include "report/ReportSheet.h"

#include <QPageSize>
#include <QWidget>

#include <array>
#include <optional>

struct AppServices;
class KeyShadeView;
class QBoxLayout;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The report window of "成績印刷": for one registered user, the best-record tables and totals as
// the score window shows them and the Japanese drill's best records from the history, the progress of one
// drill, course and time mode as a chart, and the keys and fingers missed most over the latest runs; printed,
// previewed, saved as PDF or as CSV. It opens on the signed-in user and lists every registered user to choose
// another; it signs nobody in and writes nothing but the files asked for and its own choices.
//
// Every text it shows comes from the report's sheet, the same that the pages and the CSV write.
// Its size, its choices and the folder last saved to are kept in "kibarin-report.ini" in the
// data folder, group [ReportWindow].
class Treport final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Treport)

public:
    // Reads the chosen user's figures again (after a password was given, for one).
    void reload();
    static const QString kOptionsFile;

    explicit Treport(AppServices& services, QWidget* parent = nullptr);

    const ReportData& data() const { return m_data; }
    const ReportSheet& sheet() const { return m_sheet; }
    // The user whose report is shown; empty while none is chosen.
    QString user() const;

    // What the buttons do once a path is chosen: false, after saying why, when nothing was written.
    bool savePdfTo(const QString& path);
    // The certificate of the level chosen in the window (the first passed before any choice), on the
    // paper chosen; false when no level is passed or nothing was written.
    bool saveCertificateTo(const QString& path);
    bool saveCsvTo(const QString& path, CsvEncoding encoding);
    // What is printed and saved as PDF: the sheet shown, with every chart of the user when asked.
    ReportSheet printedSheet() const;
    // The printer as the print dialog and the preview get it.
    void setUpPrinter(QPrinter& printer) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The readings of one action wait on a late server with a box that lets the user stop.
    WaitingScope waitingScope() const;
    QBoxLayout* makeUserRow();
    QTabWidget* makeViews();
    QBoxLayout* makeActions();
    void connectActions();
    void restoreKept();
    void keep() const;
    QWidget* makeTablesPage();
    QWidget* makeProgressPage();
    QWidget* makeWeakKeysPage();
    void fillCourses();
    void loadProgress();
    void loadWeakKeys();
    void showSheet();
    void showStatus();
    CourseChoice choice() const;
    int progressRuns() const;
    int keyRuns() const;
    // The name of the files and printouts, before the day.
    QString fileName() const;
    void printReport();
    void previewReport();
    void savePdf();
    void saveCsv();
    void showCertificates();
    std::optional<Certificate> chosenCertificate() const;
    QPageSize certificatePaper() const;
    void printCertificate();
    void saveCertificate();

    AppServices& m_services;
    ReportData m_data;
    ReportSheet m_sheet;
    ReportFiles m_files;
    mutable QtServerWaiting m_waiting{this};

    QComboBox* m_users = nullptr;
    QTabWidget* m_views = nullptr;
    std::array<QTableWidget*, 4> m_tables{};
    QComboBox* m_drill = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_range = nullptr;
    QChartView* m_chart = nullptr;
    QComboBox* m_keyWindow = nullptr;
    KeyShadeView* m_keyboard = nullptr;
    KeyShadeView* m_speedKeyboard = nullptr; // beside it, shaded by the keys' times
    QCheckBox* m_everyChart = nullptr;
    QCheckBox* m_cp932 = nullptr;
    QLabel* m_status = nullptr;
    std::array<QPushButton*, 4> m_actions{};
    QPushButton* m_classView = nullptr;
    QComboBox* m_certificateLevel = nullptr; // each key family with a level passed
    QComboBox* m_certificatePaper = nullptr;
    QPushButton* m_printCertificate = nullptr;
    QPushButton* m_saveCertificate = nullptr;
    QPushButton* m_close = nullptr;
    WindowId m_next = WindowId::Title; // where closing goes on to: the class view from its button
};
