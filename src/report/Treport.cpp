/*
 * Builds and runs a window that shows one user's typing results as score tables, a progress chart
 * and shaded keyboards, and sends the same texts to the printer, a PDF or a CSV. Choosing a user
 * runs reload(), which fills m_data from the history; changing a chart or key choice re-reads just
 * that part. Either way showSheet() turns m_data into m_sheet and copies its texts into the
 * widgets whose object names match the sheet's names. Output starts from m_sheet, so paper and
 * screen agree. The widgets have to exist before the signals are connected, and the kept choices
 * have to be restored before the first reload().
 */
#include "report/Treport.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "history/HistoryStore.h"
#include "look/WindowLook.h"
#include "practice/DateTimeSource.h"
#include "practice/KeyboardModel.h"
#include "report/CsvExport.h"
#include "report/KeyShadeView.h"
#include "report/ProgressChart.h"
#include "report/ReportFiles.h"
#include "report/CertificatePages.h"
#include "report/ReportPages.h"
#include "settings/OwnSettingsFile.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

// Joined to DataDir as it stands, so DataDir has to end with its own separator for the file to
// land inside that folder.
const QString Treport::kOptionsFile = QStringLiteral("kibarin-report.ini");

namespace {

const QString kTitle = QStringLiteral("成績印刷");
// Renaming one of these keys makes the value already kept under the old name unreachable, and the
// window then opens with its built-in choice.
const QString kSizeKey = QStringLiteral("ReportWindow/Size");
const QString kDrillKey = QStringLiteral("ReportWindow/Drill");
const QString kCourseKey = QStringLiteral("ReportWindow/Course");
const QString kModeKey = QStringLiteral("ReportWindow/Mode");
const QString kRangeKey = QStringLiteral("ReportWindow/Range");
const QString kKeyWindowKey = QStringLiteral("ReportWindow/KeyWindow");
const QString kFolderKey = QStringLiteral("ReportWindow/Folder");
const QString kEveryChartKey = QStringLiteral("ReportWindow/EveryChart");
// Applied before restoreKept(), so it holds when no valid size was kept.
constexpr QSize kFirstSize{820, 620};
// A read-only table with one line per row; the stretched column takes the width left over.
// The chart's figures in one sentence, for a screen reader.
QString chartSummary(const ProgressSeries& series)
{
    // The code below takes front() and back(), which need at least one point.
    if (series.points.empty())
        return QStringLiteral("記録はまだありません。");
    // Both extremes start from a real score rather than 0, so the lowest is right even when no
    // score is near 0: scores 50, 61, 48 give best 61 and worst 48.
    int best = series.points.front().score;
    int worst = best;
    for (const ProgressPoint& point : series.points) {
        best = qMax(best, point.score);
        worst = qMin(worst, point.score);
    }
    QString text = QStringLiteral("%1 回の記録。最初 %2、最新 %3、最高 %4、最低 %5。")
                       .arg(series.points.size())
                       .arg(series.points.front().score)
                       .arg(series.points.back().score)
                       .arg(best)
                       .arg(worst);
    // A negative bestScore stands for no record, and the sentence about it is then left out; a
    // record of 0 is still told.
    if (series.bestScore >= 0)
        text += QStringLiteral("最高記録 %1。").arg(series.bestScore);
    return text;
}

// The rows asked for are also kept in the property fixedRows, the number showTable() never goes
// below: 9 keeps nine lines even for an empty sheet, 0 lets the table follow its data. The table
// has no parent here; the layout it is added to gives it one.
QTableWidget* makeTable(const QString& name, int columns, int rows, int stretched)
{
    auto* table = new QTableWidget(rows, columns);
    table->setObjectName(name);
    table->setProperty("fixedRows", rows);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would otherwise set this column back to
    // fitting its contents.
    table->horizontalHeader()->setSectionResizeMode(stretched, QHeaderView::Stretch);
    return table;
}

// Makes a new item each time. The table owns it and deletes the one that was in the cell, so
// refilling a table leaks nothing.
void setCell(QTableWidget* table, int row, int column, const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// The object name is what showSheet() searches for, so it must equal the name of a note in the
// sheet, or a table's name followed by "Title".
QLabel* namedLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    return label;
}

// The & in the text gives an Alt key that moves the focus to the buddy, since a label cannot take
// it itself.
QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QComboBox* makeCombo(const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// The drills whose progress can be charted, in the order of the list.
constexpr std::array kDrills{Drill::Position, Drill::Word, Drill::Japanese, Drill::Coach};

// Shows a sheet's table: its headings, alignments and rows; rows left over are emptied, so a
// table of fixed height keeps its lines.
void showTable(QTableWidget* table, const SheetTable& sheet)
{
    QStringList headings;
    for (const SheetColumn& column : sheet.columns)
        headings.append(column.title);
    // The columns have to be there before the labels are set, as labels beyond the column count
    // are dropped.
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    const int fixed = table->property("fixedRows").toInt();
    // The larger of the two counts wins: 9 fixed lines with 3 rows of data stay 9, of which 6 are
    // blank, while 0 fixed lines with 12 rows become 12.
    table->setRowCount(std::max(fixed, int(sheet.rows.size())));
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < int(sheet.columns.size()); ++column) {
            // Null marks a line past the end of the data. Such a line still gets empty items,
            // which clears what an earlier user's longer table left there.
            const QStringList* cells = row < int(sheet.rows.size()) ? &sheet.rows[size_t(row)] : nullptr;
            const Qt::Alignment alignment =
                sheet.columns[size_t(column)].alignment == SheetAlignment::Left     ? Qt::AlignLeft
                : sheet.columns[size_t(column)].alignment == SheetAlignment::Centre ? Qt::AlignHCenter
                                                                                    : Qt::AlignRight;
            // value() gives an empty text for a column the row does not have, so a row shorter
            // than the headings is shown with blanks at its end.
            setCell(table, row, column, cells ? cells->value(column) : QString(), alignment);
        }
    }
    // No column narrower than its widest text (the course names the longest) in whatever font the
    // desktop gives: the table does not give way below that, and the page scrolls instead.
    const QFontMetrics metrics(table->font());
    const QFontMetrics headingMetrics(table->horizontalHeader()->font());
    // Room for both sides of a cell: the style's margin twice, plus 12 pixels to spare.
    const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 12;
    // Starts with the frame's two edges, then adds each column's widest text and padding. With a
    // frame of 1, padding 18 and texts of 100 and 40 pixels the minimum is 2 + 118 + 58 = 178.
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column) {
        // Measured with the heading's own font, which may differ from that of the cells.
        int widest = headingMetrics.horizontalAdvance(headings.value(column));
        for (const QStringList& cells : sheet.rows)
            widest = std::max(widest, metrics.horizontalAdvance(cells.value(column)));
        width += widest + padding;
    }
    table->setMinimumWidth(width);
}

} // namespace

// The order matters. The three make functions create the widgets that connectActions() and
// restoreKept() use through member pointers. The current user is chosen before the signals are
// connected, so the history is not read early, and the single reload() comes last, when the
// restored choices are in place.
Treport::Treport(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_files(services, this, kTitle)
{
    setObjectName(QStringLiteral("Treport"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(makeUserRow());
    layout->addWidget(makeViews(), 1);
    layout->addLayout(makeActions());
    connectActions();
    resize(kFirstSize);
    restoreKept();
    // After restoreKept(), because a size kept on a larger screen may not fit this one.
    WindowLook::fitOnScreen(*this);
    reload();
    m_users->setFocus();
}

QBoxLayout* Treport::makeUserRow()
{
    m_users = new QComboBox;
    m_users->setObjectName(QStringLiteral("UserList"));
    m_users->setMinimumContentsLength(16);
    const AppState& state = m_services.state;
    // Names are compared by their history key and not letter by letter, so a spelling that leads
    // to the same history counts as the signed-in user.
    const QByteArray signedIn = HistoryStore::userKey(state.CurrentUser);
    int current = -1;
    for (const QString& name : UserRegistry(m_services.state, m_services.settings).ReadUserNames()) {
        // Skipped names make the positions in this list differ from those in the registry, so the
        // index is taken from the list's own count.
        if (name.isEmpty())
            continue;
        // Read before the name is added, count() is the index the name is about to get: with two
        // names listed, a match on the next gives 2. The test for current < 0 keeps the first
        // match if several names share a key.
        if (current < 0 && !state.CurrentUser.isEmpty() && HistoryStore::userKey(name) == signedIn)
            current = m_users->count();
        m_users->addItem(name);
    }
    // A pupil's report opened from the class view on the teacher's PC, where the pupil is not
    // registered: the runs are on the server all the same.
    if (current < 0 && !state.CurrentUser.trimmed().isEmpty() && state.ClassViewPupil) {
        // Added at the end, so the indexes of the registered names stay as they are.
        current = m_users->count();
        m_users->addItem(state.CurrentUser);
    }
    m_users->setPlaceholderText(m_users->count() > 0 ? QStringLiteral("ユーザーを選んでください")
                                                     : QStringLiteral("登録されたユーザーはいません"));
    // Set even when it is -1: adding the first item to an empty combo box selects it, and without
    // this line the first user would appear chosen although nobody is signed in.
    m_users->setCurrentIndex(current);
    // A long message (the server's reason) wraps rather than widen the window.
    m_status = namedLabel(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    // With the width ignored, the text's length no longer counts in the window's layout, and the
    // label takes what the row leaves over.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // m_files reports through this label, so it has to be handed over before any file is written
    // or printed.
    m_files.setStatus(m_status);

    auto* row = new QHBoxLayout;
    row->addWidget(buddyLabel(QStringLiteral("ユーザー(&U):"), m_users));
    row->addWidget(m_users);
    row->addSpacing(16);
    row->addWidget(m_status, 1);
    // The whole class, as from the title window's menu.
    m_classView = new QPushButton(QStringLiteral("クラス成績(&C)..."));
    m_classView->setObjectName(QStringLiteral("ClassView"));
    // Return in the window must not press this button by itself; the other buttons made here are
    // set the same way.
    m_classView->setAutoDefault(false);
    row->addWidget(m_classView);
    return row;
}

QTabWidget* Treport::makeViews()
{
    m_views = new QTabWidget;
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->setAccessibleName(QStringLiteral("成績の表示"));
    m_views->addTab(makeTablesPage(), QStringLiteral("成績表(&1)"));
    m_views->addTab(makeProgressPage(), QStringLiteral("推移(&2)"));
    m_views->addTab(makeWeakKeysPage(), QStringLiteral("苦手キー(&3)"));
    return m_views;
}

QBoxLayout* Treport::makeActions()
{
    auto* row = new QHBoxLayout;
    // connectActions() takes these buttons by position: 0 prints, 1 previews, 2 saves the PDF and
    // 3 the CSV. Their order must stay in step with it.
    m_actions = ReportFiles::addButtons(row);
    m_everyChart = new QCheckBox(QStringLiteral("推移をすべて入れる(&A)"));
    m_everyChart->setObjectName(QStringLiteral("EveryChart"));
    m_everyChart->setToolTip(QStringLiteral(
        "印刷とPDFに、記録のあるすべての練習・コース・時間の推移を入れます。ふだんは選んだ推移だけです。"));
    row->addWidget(m_everyChart);
    m_cp932 = ReportFiles::makeCp932Choice();
    row->addWidget(m_cp932);
    row->addStretch(1);
    m_close = new QPushButton(QStringLiteral("閉じる(&X)"));
    m_close->setObjectName(QStringLiteral("Close"));
    m_close->setAutoDefault(false);
    row->addWidget(m_close);
    return row;
}

void Treport::connectActions()
{
    connect(m_actions[0], &QPushButton::clicked, this, &Treport::printReport);
    connect(m_actions[1], &QPushButton::clicked, this, &Treport::previewReport);
    connect(m_actions[2], &QPushButton::clicked, this, &Treport::savePdf);
    connect(m_actions[3], &QPushButton::clicked, this, &Treport::saveCsv);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_classView, &QPushButton::clicked, this, [this] {
        // Set before close(), because closeEvent() opens whatever window m_next names at that
        // moment.
        m_next = WindowId::ClassView;
        m_services.state.ClassViewFromReport = true;
        close();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // currentIndexChanged also fires when the code changes the index. The boxes below use
    // activated, which fires on the user's choice alone, so restoreKept() and fillCourses() can
    // set them without reading the history.
    connect(m_users, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // The course list depends on the drill and has to be refilled first; otherwise loadProgress()
    // would pair the new drill with a course index of the old one.
    connect(m_drill, &QComboBox::activated, this, [this] {
        fillCourses();
        loadProgress();
    });
    for (QComboBox* combo : {m_course, m_mode, m_range})
        connect(combo, &QComboBox::activated, this, [this] { loadProgress(); });
    connect(m_keyWindow, &QComboBox::activated, this, [this] { loadWeakKeys(); });
}

// The size, the choices and the folder as they were when the window last closed; a kept value
// that is no longer one of the choices leaves the first choice.
void Treport::restoreKept()
{
    const QString path = m_services.state.DataDir + kOptionsFile;
    if (!m_services.state.DataDir.isEmpty() && OwnSettingsFile::canRead(path)) {
        const QSettings kept(path, QSettings::IniFormat);
        const QSize size = kept.value(kSizeKey).toSize();
        // A missing or unreadable size comes back invalid and leaves the first size. A valid one
        // is raised to the minimum hint, so a tiny kept size cannot squeeze the contents.
        if (size.isValid())
            resize(size.expandedTo(minimumSizeHint()));
        // The drill is found by the number stored with its item, the other boxes by position. An
        // index outside the list, or a number that no item carries, leaves the box as it was.
        const auto restore = [&kept](QComboBox* combo, const QString& key, bool byData) {
            const QVariant value = kept.value(key);
            const int index = byData ? combo->findData(value.toInt()) : value.toInt();
            // The isValid() test matters for a key that was never written: its toInt() is 0, which
            // would move the range from its preset second item to the first.
            if (value.isValid() && index >= 0 && index < combo->count())
                combo->setCurrentIndex(index);
        };
        restore(m_drill, kDrillKey, true);
        // Has to stand between the drill and the course: it refills the list for the restored
        // drill and goes back to its first course, so a course restored earlier would be lost.
        fillCourses();
        restore(m_course, kCourseKey, false);
        restore(m_mode, kModeKey, false);
        restore(m_range, kRangeKey, false);
        restore(m_keyWindow, kKeyWindowKey, false);
        m_everyChart->setChecked(kept.value(kEveryChartKey, false).toBool());
        const QString folder = kept.value(kFolderKey).toString();
        // The folder may have been removed or be on a drive that is not there now; it is then left
        // unset.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            m_files.setFolder(folder);
    }
}

// Counterpart of restoreKept(), run on closing. Without a data folder, or when the file may not be
// written, the choices are dropped silently, so closing is not held up.
void Treport::keep() const
{
    const QString& dataDir = m_services.state.DataDir;
    if (dataDir.isEmpty() || !OwnSettingsFile::canWrite(dataDir + kOptionsFile))
        return;
    QSettings options(dataDir + kOptionsFile, QSettings::IniFormat);
    options.setValue(kSizeKey, size());
    options.setValue(kDrillKey, m_drill->currentData().toInt());
    // Positions and not texts are kept for this and the next three boxes, so reordering their
    // items changes what a kept value means.
    options.setValue(kCourseKey, m_course->currentIndex());
    options.setValue(kModeKey, m_mode->currentIndex());
    options.setValue(kRangeKey, m_range->currentIndex());
    options.setValue(kKeyWindowKey, m_keyWindow->currentIndex());
    options.setValue(kEveryChartKey, m_everyChart->isChecked());
    // With no folder chosen in this window, the one kept earlier stays in the file.
    if (!m_files.folder().isEmpty())
        options.setValue(kFolderKey, m_files.folder());
}

// The empty text means that no user is chosen; the loading functions test for it before they ask
// the history anything.
QString Treport::user() const
{
    return m_users->currentIndex() >= 0 ? m_users->currentText() : QString();
}

QWidget* Treport::makeTablesPage()
{
    // Below the four tables the Japanese drill's: the page scrolls rather than grow the window.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("TablesScroll"));
    scroll->setAccessibleName(QStringLiteral("成績表"));
    // Lets the page grow to the viewport's width; the tables' minimum sizes then decide when the
    // scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TablesPage"));
    scroll->setWidget(page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(namedLabel(QStringLiteral("Totals")), 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<size_t>(i);
        auto* caption = namedLabel(QStringLiteral("Table%1Title").arg(i + 1));
        m_tables[index] = makeTable(QStringLiteral("Table%1").arg(i + 1), 5, ScoreTable::kRows, 0);
        // All nine rows in view, as in the score window.
        QTableWidget* table = m_tables[index];
        // With the bar switched off, rows beyond the height could not be reached, so the minimum
        // height below has to hold the heading, every fixed row and both frame edges.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                                ScoreTable::kRows * table->verticalHeader()->defaultSectionSize() +
                                2 * table->frameWidth());
        // Two tables side by side, with a caption row above each pair: i = 0 and 1 give caption
        // row 1 and table row 2, i = 2 and 3 give rows 3 and 4. The Japanese drill's title
        // therefore starts at row 5.
        const int row = 1 + (i / 2) * 2;
        grid->addWidget(caption, row, i % 2);
        grid->addWidget(m_tables[index], row + 1, i % 2);
    }
    grid->addWidget(namedLabel(QStringLiteral("JapaneseTitle")), 5, 0, 1, 2);
    // No fixed rows: the table follows the number of runs, and its minimum height shows about four
    // lines before it scrolls.
    QTableWidget* japanese = makeTable(QStringLiteral("Japanese"), 10, 0, 0);
    japanese->setMinimumHeight(japanese->horizontalHeader()->sizeHint().height() +
                               4 * japanese->verticalHeader()->defaultSectionSize() +
                               2 * japanese->frameWidth());
    grid->addWidget(japanese, 6, 0, 1, 2);
    QLabel* note = namedLabel(QStringLiteral("JapaneseNote"));
    note->setWordWrap(true);
    grid->addWidget(note, 7, 0, 1, 2);
    grid->addWidget(namedLabel(QStringLiteral("LevelsTitle")), 8, 0, 1, 2);
    QTableWidget* levels = makeTable(QStringLiteral("Levels"), 6, 0, 5);
    // One row per family, always all of them: the table is as tall as its rows, no blank below.
    levels->setFixedHeight(levels->horizontalHeader()->sizeHint().height() +
                           Levels::kFamilies * levels->verticalHeader()->defaultSectionSize() +
                           2 * levels->frameWidth());
    grid->addWidget(levels, 9, 0, 1, 2);
    QLabel* levelsNote = namedLabel(QStringLiteral("LevelsNote"));
    levelsNote->setWordWrap(true);
    grid->addWidget(levelsNote, 10, 0, 1, 2);
    // The certificate of a passed level, to print or keep as PDF.
    auto* certificates = new QHBoxLayout;
    // Left empty here; showCertificates() fills it from the user's levels after each reload().
    m_certificateLevel = makeCombo(QStringLiteral("CertificateLevel"), {});
    m_certificatePaper =
        makeCombo(QStringLiteral("CertificatePaper"), {QStringLiteral("A4"), QStringLiteral("A5")});
    m_printCertificate = new QPushButton(QStringLiteral("認定証を印刷(&I)..."));
    m_printCertificate->setObjectName(QStringLiteral("PrintCertificate"));
    m_saveCertificate = new QPushButton(QStringLiteral("認定証をPDF保存(&F)..."));
    m_saveCertificate->setObjectName(QStringLiteral("SaveCertificate"));
    certificates->addWidget(buddyLabel(QStringLiteral("認定証(&N):"), m_certificateLevel));
    certificates->addWidget(m_certificateLevel);
    certificates->addWidget(buddyLabel(QStringLiteral("用紙(&Y):"), m_certificatePaper));
    certificates->addWidget(m_certificatePaper);
    certificates->addWidget(m_printCertificate);
    certificates->addWidget(m_saveCertificate);
    certificates->addStretch(1);
    grid->addLayout(certificates, 11, 0, 1, 2);
    connect(m_printCertificate, &QPushButton::clicked, this, &Treport::printCertificate);
    connect(m_saveCertificate, &QPushButton::clicked, this, &Treport::saveCertificate);
    return scroll;
}

QWidget* Treport::makeProgressPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ProgressPage"));
    m_drill = makeCombo(QStringLiteral("Drill"), {});
    for (const Drill drill : kDrills)
        m_drill->addItem(ReportFigures::drillName(drill), int(drill));
    m_course = makeCombo(QStringLiteral("Course"), {});
    m_mode =
        makeCombo(QStringLiteral("Mode"), {ReportFigures::timeModeName(0), ReportFigures::timeModeName(1),
                                           ReportFigures::timeModeName(2)});
    // One item for each entry of kProgressRanges, in the same order, because progressRuns() uses
    // the chosen index to look the number up again.
    QStringList ranges;
    for (int runs : ReportFigures::kProgressRanges)
        ranges.append(QStringLiteral("直近%1回").arg(runs));
    m_range = makeCombo(QStringLiteral("Range"), ranges);
    // The preset when nothing is kept; restoreKept() may replace it later.
    m_range->setCurrentIndex(1);
    m_chart = new QChartView;
    m_chart->setObjectName(QStringLiteral("Chart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    // Needs the drills in m_drill and an existing m_course, so it comes after both.
    fillCourses();

    auto* choices = new QHBoxLayout;
    choices->addWidget(buddyLabel(QStringLiteral("練習(&L):"), m_drill));
    choices->addWidget(m_drill);
    choices->addWidget(buddyLabel(QStringLiteral("コース(&O):"), m_course));
    choices->addWidget(m_course);
    choices->addWidget(buddyLabel(QStringLiteral("時間(&T):"), m_mode));
    choices->addWidget(m_mode);
    choices->addWidget(buddyLabel(QStringLiteral("範囲(&R):"), m_range));
    choices->addWidget(m_range);
    choices->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(namedLabel(QStringLiteral("ProgressText")));
    layout->addWidget(m_chart, 1);
    layout->addWidget(namedLabel(QStringLiteral("ChartNote")));
    return page;
}

QWidget* Treport::makeWeakKeysPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("WeakKeysPage"));
    // Parallel to kKeyWindows, as keyRuns() looks the number of runs up by the chosen index.
    QStringList windows;
    for (int runs : ReportFigures::kKeyWindows)
        windows.append(QStringLiteral("直近%1回").arg(runs));
    m_keyWindow = makeCombo(QStringLiteral("KeyWindow"), windows);
    m_keyWindow->setCurrentIndex(1);
    m_keyboard = new KeyShadeView;
    m_speedKeyboard = new KeyShadeView;
    m_speedKeyboard->setObjectName(QStringLiteral("SpeedKeyboard"));
    // Side by side, each may be drawn smaller than its natural size.
    for (KeyShadeView* board : {m_keyboard, m_speedKeyboard})
        board->setMinimumSize(board->minimumSizeHint() * 0.7);
    m_speedKeyboard->setAccessibleName(QStringLiteral("キーごとの時間のキーボード"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(buddyLabel(QStringLiteral("対象(&W):"), m_keyWindow));
    choice->addWidget(m_keyWindow);
    choice->addWidget(namedLabel(QStringLiteral("KeyWindowText")), 1);
    auto* tables = new QHBoxLayout;
    auto* weakest = new QVBoxLayout;
    weakest->addWidget(namedLabel(QStringLiteral("WeakestTitle")));
    // The tables on this page are not held in members: showSheet() finds them by object name, so a
    // changed name leaves a table unfilled without any error.
    weakest->addWidget(makeTable(QStringLiteral("Weakest"), 6, 0, 2));
    auto* fingers = new QVBoxLayout;
    fingers->addWidget(namedLabel(QStringLiteral("FingersTitle")));
    fingers->addWidget(makeTable(QStringLiteral("Fingers"), 4, 0, 0));
    tables->addLayout(weakest, 3);
    tables->addLayout(fingers, 2);
    // The keys' times: the slowest keys and the weakest keys then and now.
    auto* times = new QHBoxLayout;
    auto* slowest = new QVBoxLayout;
    slowest->addWidget(namedLabel(QStringLiteral("SlowestTitle")));
    QTableWidget* slowestTable = makeTable(QStringLiteral("Slowest"), 5, 0, 1);
    slowestTable->setAccessibleName(QStringLiteral("遅いキー"));
    slowest->addWidget(slowestTable);
    auto* changes = new QVBoxLayout;
    changes->addWidget(namedLabel(QStringLiteral("KeyChangesTitle")));
    QTableWidget* changesTable = makeTable(QStringLiteral("KeyChanges"), 5, 0, 0);
    changesTable->setAccessibleName(QStringLiteral("ミスの多いキーの変化"));
    changes->addWidget(changesTable);
    times->addLayout(slowest, 2);
    times->addLayout(changes, 3);
    auto* boards = new QHBoxLayout;
    auto* misses = new QVBoxLayout;
    auto* speed = new QVBoxLayout;
    misses->addWidget(m_keyboard, 1);
    speed->addWidget(m_speedKeyboard, 1);
    // Each legend under its keyboard, wrapped to its half of the page.
    for (auto [column, name] :
         {std::pair{misses, QStringLiteral("KeyLegend")}, std::pair{speed, QStringLiteral("SpeedLegend")}}) {
        QLabel* legend = namedLabel(name);
        legend->setWordWrap(true);
        column->addWidget(legend);
    }
    boards->addLayout(misses, 1);
    boards->addLayout(speed, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choice);
    layout->addLayout(boards, 2);
    layout->addLayout(tables, 3);
    layout->addLayout(times, 2);
    return page;
}

// Makes the course list fit the chosen drill and selects its first course. A caller that wants
// another course has to set it afterwards.
void Treport::fillCourses()
{
    const auto drill = static_cast<Drill>(m_drill->currentData().toInt());
    // Clearing and refilling change the current index several times; the blocker keeps these
    // passing values from anyone listening to the box.
    const QSignalBlocker quiet(m_course);
    m_course->clear();
    for (int course = 0; course < ReportFigures::courseCount(drill); ++course)
        m_course->addItem(ReportFigures::courseName(drill, course));
    m_course->setCurrentIndex(0);
}

CourseChoice Treport::choice() const
{
    // An empty course list has the index -1, which becomes course 0 so that no negative course
    // reaches the figures.
    return {static_cast<Drill>(m_drill->currentData().toInt()), qMax(0, m_course->currentIndex()),
            m_mode->currentIndex()};
}

int Treport::progressRuns() const
{
    // An index of -1, nothing chosen, falls back to the first entry; cast to size_t unchanged it
    // would point far outside the array.
    return ReportFigures::kProgressRanges[static_cast<size_t>(qMax(0, m_range->currentIndex()))];
}

int Treport::keyRuns() const
{
    return ReportFigures::kKeyWindows[static_cast<size_t>(qMax(0, m_keyWindow->currentIndex()))];
}

// Clears what an earlier wait left in m_waiting, then ties it to the history for the next read.
// The caller has to keep the result in a local for the whole read, as a discarded temporary would
// end at once.
WaitingScope Treport::waitingScope() const
{
    m_waiting.reset();
    return WaitingScope(m_services.history, m_waiting);
}

// Reads everything for the chosen user anew. With no user it shows an empty report instead, and
// switches off the tabs and the output buttons, while the user list and the class button stay
// usable.
void Treport::reload()
{
    const WaitingScope waiting = waitingScope();
    // Runs that waited for the history are in it before the report reads it.
    m_services.history.deliverPending();
    const QString name = user();
    {
        // A long history takes a moment to add up.
        const BusyScope busy(m_services.busy);
        m_data = name.isEmpty() ? ReportData{}
                                : ReportFigures::load(m_services.history, m_services.settings.snapshot(),
                                                      name, choice(), progressRuns(), keyRuns());
        // The levels do not come with load(); they are worked out separately from the definitions
        // in the program's folder and the user's history.
        if (!name.isEmpty())
            m_data.levels =
                ReportFigures::levels(m_services.history, Levels::load(m_services.state.AppDir), name);
    }
    // An empty ReportData knows nothing of the boxes, so the choice and the number of runs are put
    // in by hand and the sheet agrees with what they show.
    if (name.isEmpty()) {
        m_data.progress.choice = choice();
        m_data.weak.windowRuns = keyRuns();
    }
    for (QPushButton* action : m_actions)
        action->setEnabled(!name.isEmpty());
    m_views->setEnabled(!name.isEmpty());
    showSheet();
    showCertificates();
    // Last, because it reports the run count just loaded and any problem the reads above left in
    // the history.
    showStatus();
}

void Treport::showCertificates()
{
    m_certificateLevel->clear();
    for (const LevelStanding& standing : m_data.levels)
        if (standing.current && standing.pass)
            m_certificateLevel->addItem(Levels::familyName(standing.family) + u' ' + standing.current->name,
                                        int(standing.family));
    const bool any = m_certificateLevel->count() > 0;
    if (!any)
        m_certificateLevel->setPlaceholderText(QStringLiteral("合格した級はまだありません"));
    for (QWidget* control : std::initializer_list<QWidget*>{m_certificateLevel, m_certificatePaper,
                                                            m_printCertificate, m_saveCertificate})
        control->setEnabled(any);
}

std::optional<Certificate> Treport::chosenCertificate() const
{
    const int family = m_certificateLevel->currentData().toInt();
    for (const LevelStanding& standing : m_data.levels)
        if (m_certificateLevel->currentIndex() >= 0 && int(standing.family) == family)
            return Certificate::of(standing, user(), m_services.state.ClassName, m_services.state.SchoolName);
    return std::nullopt;
}

QPageSize Treport::certificatePaper() const
{
    // Anything but the second item, an index of -1 included, gives A4.
    return QPageSize(m_certificatePaper->currentIndex() == 1 ? QPageSize::A5 : QPageSize::A4);
}

bool Treport::saveCertificateTo(const QString& path)
{
    const std::optional<Certificate> certificate = chosenCertificate();
    // Without a chosen certificate the && stops before write(), so no file is touched and the
    // result is false.
    return certificate && m_files.write(path, CertificatePages::pdf(*certificate, certificatePaper()));
}

void Treport::printCertificate()
{
    const std::optional<Certificate> certificate = chosenCertificate();
    if (!certificate)
        return;
    const QPageSize paper = certificatePaper();
    // The certificate and the paper are locals captured by reference, so print() has to run this
    // callback before it returns.
    m_files.print(fileName() + QStringLiteral("_認定証"), [&certificate, &paper](QPrinter& printer) {
        // Set ahead of paint(), so that the certificate is laid out on a landscape page of the
        // chosen size with margins of 12 mm.
        printer.setPageLayout(
            QPageLayout(paper, QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        CertificatePages::paint(printer, *certificate);
    });
}

void Treport::saveCertificate()
{
    const QString path = m_files.askPdfPath(fileName() + QStringLiteral("_認定証"));
    if (!path.isEmpty())
        saveCertificateTo(path);
}

// Shows one message, the most pressing first: runs waiting to be stored, records kept aside, a
// problem with the history, then the lack of users or of a choice, and last the plain count. The
// sentence about records kept aside is also added to the one about waiting runs.
void Treport::showStatus()
{
    const qint64 waiting = m_services.history.pendingRuns();
    const QString& problem = m_services.history.problem();
    // Lines of the journal that could not be stored are kept aside: said for as long as they are there.
    const qint64 aside = m_services.history.keptAsideRuns();
    // Begins with a full stop so that it can follow another sentence directly.
    const QString asideText = aside > 0 ? QStringLiteral("。読めないか範囲外の記録 %1件を %2 に残しています")
                                              .arg(aside)
                                              .arg(m_services.history.keptAsidePath())
                                        : QString();
    if (waiting > 0)
        m_status->setText(
            QStringLiteral("記録待ちの練習 %1回（%2）").arg(waiting).arg(m_services.history.pendingReason()) +
            asideText);
    else if (aside > 0)
        m_status->setText(problem + asideText.mid(problem.isEmpty() ? 1 : 0));
    else if (!problem.isEmpty())
        m_status->setText(problem);
    else if (m_users->count() == 0)
        m_status->setText(QStringLiteral(
            "登録されたユーザーはいません。ユーザーを登録して練習すると、ここに成績が出ます。"));
    else if (user().isEmpty())
        m_status->setText(QStringLiteral("ユーザーを選んでください。"));
    else if (!m_services.state.KeepHistory)
        m_status->setText(
            QStringLiteral("記録された練習 %1回（いまは履歴を記録しない設定です）").arg(m_data.runCount));
    else
        m_status->setText(QStringLiteral("記録された練習 %1回").arg(m_data.runCount));
}

// Re-reads the chart's series alone and leaves the tables, the keys and the run count in m_data as
// reload() left them. The whole sheet is still made again from m_data, since its texts are built
// together.
void Treport::loadProgress()
{
    const WaitingScope waiting = waitingScope();
    if (!user().isEmpty())
        m_data.progress = ReportFigures::progress(m_services.history, m_services.settings.snapshot(), user(),
                                                  choice(), progressRuns());
    else
        m_data.progress = ProgressSeries{choice(), {}, -1, {}};
    showSheet();
}

void Treport::loadWeakKeys()
{
    const WaitingScope waiting = waitingScope();
    m_data.weak = user().isEmpty()
                      ? WeakKeys{}
                      : ReportFigures::weakKeys(m_services.history.latestKeys(user(), keyRuns()), keyRuns());
    // The comparison of then and now is a second step on the figures just loaded, so it has to
    // come after the assignment that replaces them.
    if (!user().isEmpty())
        ReportFigures::addChanges(m_data.weak, m_services.history, user(), keyRuns());
    // Set for both cases, because a default WeakKeys made for no user does not know the chosen
    // number of runs.
    m_data.weak.windowRuns = keyRuns();
    showSheet();
}

// The window holds a table or a label of the same name for every named table and note of the
// sheet, and shows its text; the pictures are drawn from the sheet's figures.
void Treport::showSheet()
{
    // Kept in the member because printing, PDF and CSV use this sheet later, without reading the
    // figures again.
    m_sheet = ReportSheet::of(m_data);
    for (const SheetPart& part : m_sheet.parts) {
        for (const SheetBlock& block : part.blocks) {
            if (block.kind == SheetBlock::Kind::Table) {
                // A name without a widget is passed over, so the sheet may hold tables that this
                // window does not show.
                if (auto* table = findChild<QTableWidget*>(block.table.name)) {
                    showTable(table, block.table);
                    table->setAccessibleName(block.table.title);
                }
                // Table "Weakest" has its heading in the label "WeakestTitle"; the sheet gives one
                // title, and the suffix finds its label.
                if (auto* title = findChild<QLabel*>(block.table.name + QStringLiteral("Title")))
                    title->setText(block.table.title);
            } else if (!block.note.name.isEmpty()) {
                if (auto* label = findChild<QLabel*>(block.note.name))
                    label->setText(user().isEmpty() && block.kind == SheetBlock::Kind::Facts
                                       ? QString()
                                       : block.note.text);
            }
        }
    }
    // setChart() hands the previous chart back to the caller instead of deleting it. It is
    // therefore fetched first and deleted after the new one is in place.
    QChart* old = m_chart->chart();
    // front() needs at least one series, so the sheet has to hold a chart even for a user without
    // runs.
    QChart* chart = ProgressChart::make(m_sheet.charts.front());
    if (const SheetNote* title = m_sheet.note(QStringLiteral("ChartTitle")))
        chart->setTitle(title->text);
    m_chart->setChart(chart);
    delete old;
    // A screen reader cannot see the line: the chart is named by its title and says its figures.
    const QString chartName =
        chart->title().isEmpty() ? QStringLiteral("成績の推移のグラフ") : chart->title();
    m_chart->setAccessibleName(chartName);
    m_chart->viewport()->setAccessibleName(chartName);
    m_chart->setAccessibleDescription(chartSummary(m_sheet.charts.front()));
    m_keyboard->setWeakKeys(m_sheet.keyboards.front());
    // The order in the sheet is fixed: the first keyboard shades the misses, the second the times.
    // at() throws if the second is absent.
    m_speedKeyboard->setWeakKeys(m_sheet.keyboards.at(1));
}

// The suggested name without folder or extension. It falls back to a general word when no user is
// chosen or when nothing of the name is left for a file name.
QString Treport::fileName() const
{
    const QString name = ReportFiles::fileNameOf(user());
    return name.isEmpty() ? QStringLiteral("成績") : name;
}

// The sheet for paper and PDF. Normally it is a copy of the one on screen; with the box for every
// chart ticked, the history is read again for all the drills in kDrills.
ReportSheet Treport::printedSheet() const
{
    const WaitingScope waiting = waitingScope();
    if (!m_everyChart->isChecked() || user().isEmpty())
        return m_sheet;
    // A copy, so the extra series do not enter m_data and the window goes on showing just the
    // chosen chart.
    ReportData every = m_data;
    const BusyScope busy(m_services.busy);
    every.everyProgress =
        ReportFigures::everyProgress(m_services.history, m_services.settings.snapshot(), user(),
                                     std::vector<Drill>(kDrills.begin(), kDrills.end()), progressRuns());
    // A user with no runs at all still gets the page of the chosen chart, saying so.
    return ReportSheet::of(every);
}

bool Treport::savePdfTo(const QString& path)
{
    return m_files.write(path, ReportPages::pdf(printedSheet(), m_services.clock.now()));
}

// Writes the report's texts and then every run of the user. It takes m_sheet and not
// printedSheet(), so the box for every chart has no effect on the CSV.
bool Treport::saveCsvTo(const QString& path, CsvEncoding encoding)
{
    const WaitingScope waiting = waitingScope();
    // A long history takes seconds: the window shows how far it is, stays drawn and can be left.
    const auto rows = [this](const std::function<void(const QStringList&)>& row) {
        return m_services.history.forEachRunFigures(user(), [&row](const RunRecord& run) {
            row(ReportSheet::historyRow(run));
            return true;
        });
    };
    // The run count was taken at the last reload() and tells the writer how many rows to expect.
    switch (CsvExport::write(this, m_services.busy, path, encoding, m_sheet, ReportSheet::historyTable(),
                             m_data.runCount, rows)) {
    case CsvExportResult::Written:
        m_files.saved(path);
        return true;
    case CsvExportResult::Cancelled:
        m_files.status(QStringLiteral("CSV出力を中止しました。ファイルは書いていません。"));
        break;
    case CsvExportResult::ReadFailed:
        m_files.warning(QStringLiteral("履歴を読めませんでした。%1").arg(m_services.history.problem()));
        break;
    case CsvExportResult::NotInCp932:
        m_files.notInCp932();
        break;
    case CsvExportResult::WriteFailed:
        m_files.cannotWrite(path);
        break;
    }
    // Reached by every outcome except Written, each of which has told the user its reason above.
    return false;
}

void Treport::setUpPrinter(QPrinter& printer) const
{
    m_files.setUpPrinter(printer, fileName());
}

void Treport::printReport()
{
    // The sheet is made inside the callback, so a reading of every chart does not start until
    // print() asks for the pages.
    m_files.print(fileName(), [this](QPrinter& printer) {
        ReportPages::paint(printer, printedSheet(), m_services.clock.now());
    });
}

void Treport::previewReport()
{
    // Made once, ahead of the preview: however often the callback draws the pages, the history is
    // not read again. It is captured by reference, so preview() has to be done with it before
    // returning.
    const ReportSheet sheet = printedSheet();
    m_files.preview(fileName(), [this, &sheet](QPrinter& printer) {
        ReportPages::paint(printer, sheet, m_services.clock.now());
    });
}

void Treport::savePdf()
{
    const QString path = m_files.askPdfPath(fileName());
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty())
        savePdfTo(path);
}

void Treport::saveCsv()
{
    const QString path = m_files.askCsvPath(fileName());
    // The encoding is read after the path has been chosen, from the box as it stands then.
    if (!path.isEmpty())
        saveCsvTo(path, m_cp932->isChecked() ? CsvEncoding::Cp932 : CsvEncoding::Utf8WithBom);
}

// Each way of closing, be it Escape, the button or the window frame, passes through here, so the
// choices are kept in one place. The close is never refused, and the window named by m_next is
// opened in its stead.
void Treport::closeEvent(QCloseEvent* event)
{
    keep();
    event->accept();
    m_services.navigator.show(m_next);
}
