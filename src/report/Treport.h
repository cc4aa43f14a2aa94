#pragma once

#include "report/ReportCsv.h"
#include "report/ReportFigures.h"

#include <QWidget>

#include <array>
#include <functional>

struct AppServices;
class KeyShadeView;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The report window of "成績印刷": for one registered user, the best-record tables and totals as
// the score window shows them, the progress of one drill, course and time mode as a chart, and
// the keys and fingers missed most over the latest runs; printed, previewed, saved as PDF or as
// CSV. It opens on the signed-in user and lists every registered user to choose another; it
// signs nobody in and writes nothing but the files asked for and its own size.
//
// Its size is kept in "kibarin-report.ini" in the data folder, group [ReportWindow], key Size.
class Treport final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Treport)

public:
    static const QString kOptionsFile;

    explicit Treport(AppServices& services, QWidget* parent = nullptr);

    // Asks where to save: the suggested path and the file filter in, the chosen path (empty for
    // none) out. The file dialog unless a test puts its own.
    using PathChooser = std::function<QString(const QString& suggested, const QString& filter)>;
    void setPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }

    const ReportData& data() const { return m_data; }
    // The user whose report is shown; empty while none is chosen.
    QString user() const;

    // What the buttons do once a path is chosen: false, after saying why, when nothing was written.
    bool savePdfTo(const QString& path);
    bool saveCsvTo(const QString& path, CsvEncoding encoding);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeTablesPage();
    QWidget* makeProgressPage();
    QWidget* makeWeakKeysPage();
    void fillCourses();
    void reload();
    void showTables();
    void loadProgress();
    void showProgress();
    void showWeakKeys();
    CourseChoice choice() const;
    int progressRuns() const;
    int keyRuns() const;
    QString suggestedPath(const QString& extension) const;
    // The path to write to, once the user agreed to replace an existing file; empty for none.
    QString askPath(const QString& extension, const QString& filter);
    bool writeFile(const QString& path, const QByteArray& bytes);
    void printReport();
    void previewReport();
    void savePdf();
    void saveCsv();

    AppServices& m_services;
    ReportData m_data;
    PathChooser m_choosePath;

    QComboBox* m_users = nullptr;
    QTabWidget* m_views = nullptr;
    QLabel* m_totals = nullptr;
    std::array<QLabel*, 4> m_captions{};
    std::array<QTableWidget*, 4> m_tables{};
    QComboBox* m_drill = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_range = nullptr;
    QLabel* m_progressText = nullptr;
    QChartView* m_chart = nullptr;
    QComboBox* m_keyWindow = nullptr;
    QLabel* m_keyWindowText = nullptr;
    KeyShadeView* m_keyboard = nullptr;
    QTableWidget* m_weakest = nullptr;
    QTableWidget* m_fingers = nullptr;
    QCheckBox* m_cp932 = nullptr;
    QLabel* m_status = nullptr;
    std::array<QPushButton*, 4> m_actions{};
    QPushButton* m_close = nullptr;
};
