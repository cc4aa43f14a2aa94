#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

// The best-result table of the score window as a screen reader reads it: a table whose rows are
// the courses (headed by their names) and whose columns are the figures (headed by their
// captions), over the labels that draw it. The grid itself draws nothing and takes neither the
// mouse nor the focus: its labels look as they would on the window, whose bevels are drawn
// around them there. A row is read while its heading has a text, so the unused ninth row of
// an eight-course table is not read; a cell may be drawn as several labels (the date and the
// time under one caption), read as one.
class ScoreGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScoreGrid)

public:
    using Cell = std::vector<QLabel*>;

    explicit ScoreGrid(QWidget* window);

    // The label that names the table, outside it on the window.
    void setCaption(QLabel* caption);
    void setColumnHeadings(const std::vector<QLabel*>& headings);
    // One row: its heading and one cell for each column heading.
    void addRow(QLabel* heading, const std::vector<Cell>& cells);

    QLabel* caption() const { return m_caption; }
    int columnCount() const;
    int rowCount() const;
    // Row -1 is the column headings, column -1 the row headings; outside the table nothing.
    // The text as read: the figures without the blank that pads them, the labels of a cell
    // joined by one blank.
    QString text(int row, int column) const;
    // Where its labels are, in the grid's coordinates.
    QRect area(int row, int column) const;

private:
    struct Row
    {
        QPointer<QLabel> heading;
        std::vector<std::vector<QPointer<QLabel>>> cells;
    };

    const Row* readRow(int row) const;
    std::vector<QLabel*> labelsAt(int row, int column) const;

    QPointer<QLabel> m_caption;
    std::vector<QPointer<QLabel>> m_headings;
    std::vector<Row> m_rows;
};
