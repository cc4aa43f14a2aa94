#pragma once

#include "app/Navigator.h"
#include "classview/ClassFigures.h"
#include "report/ReportCsv.h"
#include "report/ReportFiles.h"
#include "report/ReportSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

struct AppServices;
class KeyShadeView;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;

// The class view "クラス成績": for one class (or every class) and a range of days, one row per
// pupil (runs, time practised, share of misses, the best, latest and trend of one drill, course and
// time mode, and the level passed in its key family), sortable by any column, with the class's count
// per level; the class's weak keys and fingers over each
// pupil's latest runs, and its median score per week. Printed, previewed, saved as PDF or CSV as
// the report window is. Activating a pupil's row (double-click or Enter) opens the report window
// on that pupil, reading the pupil's class.
//
// It reads the whole history in use. With the SQLite file anybody at the PC may; on a server the
// connection's role decides, and a refusal is told in words. Reading shows its progress and can
// be stopped; the window answers meanwhile. Its size and the folder last saved to are kept in
// the report's options file, group [ClassWindow].
class Tclass final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tclass)

public:
    explicit Tclass(AppServices& services, QWidget* parent = nullptr);
    ~Tclass() override;

    const ClassFigures& figures() const { return m_figures; }
    const ReportSheet& sheet() const { return m_sheet; }
    bool isLoading() const { return m_loading; }
    // How often a reading stops to show its progress and handle events.
    void setProgressInterval(int ms) { m_progressMs = ms; }

    // Reads the chosen class and days again; at once returns while a reading is under way.
    void load();
    // What the buttons do once a path is chosen: false, after saying why, when nothing was written.
    bool savePdfTo(const QString& path);
    bool saveCsvTo(const QString& path, CsvEncoding encoding);
    // Opens the report window on the pupil shown in that row of the table, as it is sorted.
    QWidget* openPupil(int row);
    // Erases every run of the pupil in that row from the history, after asking (the table's context
    // action): on a server the teacher's erasure, which leaves each run's tombstone. False when
    // nothing was erased.
    bool erasePupil(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLayout* makeChoiceRows();
    QTabWidget* makeViews();
    QLayout* makeActions();
    void connectActions();
    void restoreKept();
    void keep() const;
    ClassQuery query() const;
    CourseChoice shownChoice() const;
    void setReading(bool reading);
    void fillChoices();
    void showSheet();
    void fillPupils();
    // The name of the files and printouts, before the day.
    QString fileName() const;
    void printSheet();
    void previewSheet();
    void savePdf();
    void saveCsv();
    const PupilFigures* pupilAt(int row) const;

    AppServices& m_services;
    ClassFigures m_figures;
    ReportSheet m_sheet;
    ReportFiles m_files;
    bool m_loading = false;
    bool m_stopAsked = false;
    bool m_closeAfterLoading = false;
    bool m_loadedOnce = false;
    int m_progressMs = 40;
    WindowId m_backTo = WindowId::Title;
    QList<QPointer<QWidget>> m_reports;

    QComboBox* m_class = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_keyWindow = nullptr;
    QPushButton* m_read = nullptr;
    QComboBox* m_choice = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_views = nullptr;
    QTableView* m_pupils = nullptr;
    QStandardItemModel* m_pupilModel = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QChartView* m_chart = nullptr;
    QTableWidget* m_weeks = nullptr;
    QTableWidget* m_levelCounts = nullptr;
    KeyShadeView* m_keyboard = nullptr;
    KeyShadeView* m_speedKeyboard = nullptr; // beside it, shaded by the keys' times
    QTableWidget* m_weakest = nullptr;
    QTableWidget* m_fingers = nullptr;
    QCheckBox* m_cp932 = nullptr;
    std::array<QPushButton*, 4> m_actions{};
    QPushButton* m_close = nullptr;
};
