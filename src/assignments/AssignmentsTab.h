#pragma once

#include "assignments/ClassAssignments.h"
#include "report/ReportCsv.h"
#include "report/ReportFiles.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

struct AppServices;
class QLabel;
class QPushButton;
class QTableWidget;

// The class view's tab "課題": the PC's class's assignments, which the teacher makes, edits and closes
// (on a home PC anyone may), and one row per pupil per assignment, done, in progress or not started
// with the figures that count; printed and saved as PDF and CSV as the other tabs are.
class AssignmentsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssignmentsTab)

public:
    // The editor asks for an assignment's new form; none when the user cancelled. By default the
    // dialog "課題の設定".
    using Editor = std::function<std::optional<Assignment>(const Assignment&)>;

    explicit AssignmentsTab(AppServices& services, QWidget* parent = nullptr);

    void setEditor(Editor editor) { m_editor = std::move(editor); }
    void reload();
    // Makes a new one, or edits (or closes) the one of row `row` of the list.
    bool create();
    bool edit(int row);
    bool closeAssignment(int row);

    const ReportSheet& sheet() const { return m_sheet; }
    bool savePdfTo(const QString& path);
    bool saveCsvTo(const QString& path, CsvEncoding encoding);

private:
    bool save(Assignment assignment);
    int currentRow() const;

    AppServices& m_services;
    ReportFiles m_files;
    Editor m_editor;
    std::vector<Assignment> m_assignments;
    std::vector<ClassAssignmentRow> m_rows;
    ReportSheet m_sheet;
    QTableWidget* m_list = nullptr;
    QTableWidget* m_progress = nullptr;
    QLabel* m_status = nullptr;
};
