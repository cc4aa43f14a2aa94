#pragma once

#include "app/Navigator.h"
#include "assignments/AssignmentProgress.h"
#include "look/BevelDialog.h"

#include <vector>

struct AppServices;
class QLabel;
class QPushButton;
class QTableWidget;

// "課題": the signed-in pupil's open assignments, each with its goal, period and progress, and a
// button that starts exactly that drill. Closing goes on to the practice menu. An assignment
// finished is told once (AssignmentProgressOf::newlyDone). Reads the history once as it opens; with
// a server for the history, the copy kept in the data folder, so the window never waits on the network.
// Enter starts the assignment chosen, Escape (and the window system's close) goes to the practice menu.
class Tassignments final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tassignments)

public:
    explicit Tassignments(AppServices& services, QWidget* parent = nullptr);

    const std::vector<AssignmentProgressOf::OwnAssignment>& shown() const { return m_own; }
    // Starts the drill of row `row`; false when it could not be set up.
    bool startRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void goOn(WindowId next);

    AppServices& m_services;
    std::vector<AssignmentProgressOf::OwnAssignment> m_own;
    QTableWidget* m_table = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;
    bool m_toldDone = false;
};
