/*
 * Reads a class's practice runs for a range of days and shows them per pupil, per week and per
 * key, with printing, PDF and CSV, beside a tab for assignments. load() reads through the
 * history's backend into m_figures and refills the list of choices; showSheet() then makes m_sheet
 * from m_figures and the choice shown, and fills the widgets from it. Blocks of the sheet find
 * their widgets by object name, so the two names must agree. Events are handled while load() is
 * under way, so m_loading, m_stopAsked and m_closeAfterLoading keep out a second reading and pass
 * it a stop or a close. A pupil's row opens a report with services of its own, which closes with
 * this window.
 */
#include "classview/Tclass.h"

#include "app/AppServices.h"
#include "assignments/AssignmentsTab.h"
#include "app/AppState.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "classview/BorrowedBackend.h"
#include "classview/ClassLoader.h"
#include "classview/ClassSheet.h"
#include "classview/WeekChart.h"
#include "history/HistoryStore.h"
#include "levels/Ladder.h"
#include "look/WindowLook.h"
#include "practice/DateTimeSource.h"
#include "report/KeyShadeView.h"
#include "report/ReportFiles.h"
#include "report/ReportPages.h"
#include "report/Treport.h"
#include "settings/OwnSettingsFile.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// Also the title of the message boxes and the start of the file names offered, so a change here
// shows in all three.
const QString kTitle = QStringLiteral("クラス成績");
// The keys share the options file of the report window, so the prefix keeps them apart from that
// window's entries. A renamed key loses what users have kept under the old one.
const QString kSizeKey = QStringLiteral("ClassWindow/Size");
const QString kFolderKey = QStringLiteral("ClassWindow/Folder");
const QString kKeyWindowKey = QStringLiteral("ClassWindow/KeyWindow");
constexpr QSize kFirstSize{900, 640};
// Qt::UserRole itself holds the value a cell sorts by, so the pupil's index needs a role of its
// own.
constexpr int kPupilIndexRole = Qt::UserRole + 1;

// The object name is what showSheet() looks the label up by when it hands out the sheet's texts.
// The label has no parent until a layout takes it.
QLabel* namedLabel(const QString& name, bool wraps = false)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(wraps);
    return label;
}

// The buddy makes the letter after & in the text an Alt shortcut that moves the focus to the
// field.
QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

Qt::Alignment alignmentOf(SheetAlignment alignment)
{
    switch (alignment) {
    case SheetAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case SheetAlignment::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case SheetAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    // Reached only by a value outside the enumeration, which is then set like text.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A table for reading only: no editing and no selection. Its name must be that of the sheet's
// table it shows, or showSheet() leaves it empty.
QTableWidget* makeTable(const QString& name)
{
    auto* table = new QTableWidget;
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

void fillTable(QTableWidget* table, const SheetTable& sheet)
{
    // clear() drops the cells and headings but keeps the old counts, so both counts are set anew
    // from the sheet.
    table->clear();
    table->setColumnCount(int(sheet.columns.size()));
    table->setRowCount(int(sheet.rows.size()));
    QStringList headings;
    for (const SheetColumn& column : sheet.columns)
        headings.append(column.title);
    table->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < int(sheet.rows.size()); ++row) {
        const QStringList& cells = sheet.rows[size_t(row)];
        // A row may have fewer cells than there are columns: with 3 columns and 2 cells the third
        // stays without an item. The table owns the items given to it.
        for (int column = 0; column < int(sheet.columns.size()) && column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(alignmentOf(sheet.columns[size_t(column)].alignment));
            table->setItem(row, column, item);
        }
    }
}

// The first day of the school year that holds the day: 1 April.
QDate schoolYearStart(const QDate& day)
{
    // January to March belong to the year before: 2024/03/31 gives 2023/04/01, while 2024/04/01
    // gives itself.
    return QDate(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1);
}

// Where the report opened on a pupil goes on to: back to the class view, which stays open.
class BackToClassView final : public Navigator
{
public:
    // The class view is held by a QPointer, so a report that outlives it finds null instead of a
    // dead window. The program's navigator is held by reference and must outlive the report.
    BackToClassView(QWidget* classView, Navigator& program) : m_classView(classView), m_program(program) {}
    void show(WindowId window) override
    {
        // Both the title and the class view lead back to the open class view; a request for
        // another window goes on to the program's navigator.
        if (window != WindowId::Title && window != WindowId::ClassView) {
            m_program.show(window);
            return;
        }
        if (m_classView) {
            m_classView->raise();
            m_classView->activateWindow();
        }
    }

private:
    QPointer<QWidget> m_classView;
    Navigator& m_program;
};

// What the report on a pupil is given: the program's services, but a state and a history whose
// class is the pupil's, so the report reads that pupil's runs whatever class this PC is set to.
// Owned by the report window it serves.
class PupilServices final : public QObject
{
public:
    // The members are made in the order they are declared, whatever the order written here:
    // services comes last because it is built from the state, history and navigator before it.
    // Moving it up in the class would hand out members not yet made.
    PupilServices(AppServices& program, QWidget* classView, const PupilFigures& pupil)
        : state(program.state), history(state), navigator(classView, program.navigator),
          services{state,         program.settings,  program.boxes, program.busy, navigator,
                   program.clock, program.monotonic, history,       program.files}
    {
        // state is a copy, so setting the class and user here leaves the program's own state
        // alone. For the same reason the report does not see later changes to the program's state.
        state.ClassName = pupil.className;
        state.CurrentUser = pupil.name;
        state.ClassViewPupil = true;
        state.ClassViewFromReport = false;
        // The pupil's history reads through the program's backend, wrapped, while its class and
        // user come from the changed copy of the state.
        history.useBackend(std::make_unique<BorrowedBackend>(program.history.backend()));
    }

    AppState state;
    HistoryStore history;
    BackToClassView navigator;
    AppServices services;
};

// F4 and Alt+Down open a date field's calendar, as they open a drop-down list: the field opens
// it only for a click on its arrow, so the click is made there.
class CalendarKeys final : public QObject
{
public:
    explicit CalendarKeys(QObject* parent) : QObject(parent) {}

protected:
    // Returns true only when the calendar's click was sent, so the key does not also reach the
    // field. Any other key or event goes on to the field as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QDateEdit*>(watched);
        if (!edit || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 counts only without modifiers and Down only with Alt alone; a plain Down still steps
        // the date.
        const bool opens = (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
                           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
        if (!opens || !edit->calendarPopup())
            return false;
        // The arrow's place depends on the style, so the style is asked for it, with the field
        // described as an editable drop-down list.
        QStyleOptionComboBox option;
        option.initFrom(edit);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QPointF arrow =
            edit->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit)
                .center();
        // sendEvent() delivers at once and does not take the event over, so both events can live
        // on the stack.
        QMouseEvent press(QEvent::MouseButtonPress, arrow, edit->mapToGlobal(arrow), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &press);
        // The release names the left button as the one that changed but lists none as held, as a
        // real release does.
        QMouseEvent release(QEvent::MouseButtonRelease, arrow, edit->mapToGlobal(arrow), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &release);
        return true;
    }
};

// A late server, told in the status line while the window keeps answering; the stop button ends
// the wait as it ends the reading.
class StatusWaiting final : public ServerWaiting
{
public:
    explicit StatusWaiting(std::function<bool(qint64)> wait) : m_wait(std::move(wait)) {}
    // True goes on waiting and false gives up; the function passed in decides, and load() passes
    // one that looks at m_stopAsked.
    bool keepWaiting(qint64 waitedMs) override { return m_wait(waitedMs); }

private:
    std::function<bool(qint64)> m_wait;
};

} // namespace

// Builds the window with empty figures; the first reading waits for showEvent(). showSheet() and
// fillPupils() therefore run once before there is any data, so the sheet of empty figures must
// still hold the Pupils table and two keyboards.
Tclass::Tclass(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_files(services, this, kTitle)
{
    setObjectName(QStringLiteral("Tclass"));
    setWindowTitle(kTitle);
    m_backTo = services.state.ClassViewFromReport ? WindowId::Report : WindowId::Title;
    // The flag is used up here, so it sends only this window back to the report; the next one
    // returns to the title unless the flag is set again.
    services.state.ClassViewFromReport = false;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(makeChoiceRows());
    layout->addWidget(makeViews(), 1);
    layout->addLayout(makeActions());
    connectActions();
    resize(kFirstSize);
    // Comes after resize(), so that a kept size replaces the first one, and before fitOnScreen(),
    // so that a size kept from a larger screen is fitted too.
    restoreKept();
    WindowLook::fitOnScreen(*this);
    // Must come before showSheet(): it enables the four output buttons, and showSheet() disables
    // them again while there are no pupils.
    setReading(false);
    showSheet();
    m_class->setFocus();
}

Tclass::~Tclass()
{
    // Reports already closed have left null pointers, and deleting null does nothing. Those still
    // open are deleted here because they were not made children of this window.
    for (const QPointer<QWidget>& report : m_reports)
        delete report.data();
}

// Makes the fields that query() reads, the list of choices and the status line. Each item of the
// class list carries the class name as its data, with the empty name for all classes.
QLayout* Tclass::makeChoiceRows()
{
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("ClassList"));
    m_class->setEditable(true);
    m_class->setInsertPolicy(QComboBox::NoInsert);
    m_class->setMinimumContentsLength(12);
    m_class->lineEdit()->setAccessibleName(QStringLiteral("クラス"));
    const QString own = m_services.state.ClassName;
    if (!own.isEmpty())
        m_class->addItem(own, own);
    m_class->addItem(ClassSheet::className(QString()), QString());
    // The first item is this PC's own class if one is set, otherwise the item for all classes.
    m_class->setCurrentIndex(0);

    const QDate today = m_services.clock.now().date();
    m_from = new QDateEdit(schoolYearStart(today));
    m_from->setObjectName(QStringLiteral("From"));
    m_to = new QDateEdit(today);
    m_to->setObjectName(QStringLiteral("To"));
    // One filter serves both date fields, since it works on the object each event was meant for.
    auto* calendarKeys = new CalendarKeys(this);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setCalendarPopup(true);
        edit->installEventFilter(calendarKeys);
    }
    m_keyWindow = new QComboBox;
    m_keyWindow->setObjectName(QStringLiteral("KeyWindow"));
    // The number of runs is each item's data: query() reads it and keep() stores it, so the stored
    // value does not depend on the item's place or wording.
    for (int runs : ReportFigures::kKeyWindows)
        m_keyWindow->addItem(QStringLiteral("各生徒の直近%1回").arg(runs), runs);
    // The second size offered is the default, until restoreKept() finds a kept one.
    m_keyWindow->setCurrentIndex(1);
    m_read = new QPushButton(QStringLiteral("表示(&R)"));
    m_read->setObjectName(QStringLiteral("Read"));
    m_read->setAutoDefault(false);

    m_choice = new QComboBox;
    m_choice->setObjectName(QStringLiteral("Choice"));
    m_choice->setPlaceholderText(QStringLiteral("時間いっぱい練習した回がありません"));
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_stop = new QPushButton(QStringLiteral("中止(&A)"));
    m_stop->setObjectName(QStringLiteral("Stop"));
    m_stop->setAutoDefault(false);
    // A long message (a refusal with the server's own words) wraps rather than widen the window.
    m_status = namedLabel(QStringLiteral("Status"), true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_files.setStatus(m_status);

    auto* first = new QHBoxLayout;
    first->addWidget(buddyLabel(QStringLiteral("クラス(&C):"), m_class));
    first->addWidget(m_class);
    first->addSpacing(8);
    first->addWidget(buddyLabel(QStringLiteral("期間(&F):"), m_from));
    first->addWidget(m_from);
    first->addWidget(buddyLabel(QStringLiteral("〜(&T)"), m_to));
    first->addWidget(m_to);
    first->addSpacing(8);
    first->addWidget(buddyLabel(QStringLiteral("苦手キー(&K):"), m_keyWindow));
    first->addWidget(m_keyWindow);
    first->addWidget(m_read);
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(buddyLabel(QStringLiteral("練習(&L):"), m_choice));
    second->addWidget(m_choice);
    second->addSpacing(16);
    second->addWidget(m_progress);
    second->addWidget(m_stop);
    second->addWidget(m_status, 1);
    auto* rows = new QVBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    return rows;
}

// Makes the tabs with empty labels and tables. Their object names are the link to the sheet: a
// label named after a table with "Title" added receives that table's title.
QTabWidget* Tclass::makeViews()
{
    m_views = new QTabWidget;
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->setAccessibleName(QStringLiteral("クラス成績の表示"));

    auto* pupils = new QWidget;
    pupils->setObjectName(QStringLiteral("PupilsPage"));
    // m_pupilModel keeps the pupils in the order of m_figures and m_sorted puts them in the order
    // seen. A row number from the view is therefore not an index into m_figures.pupils; pupilAt()
    // translates it.
    m_pupilModel = new QStandardItemModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_pupilModel);
    // Sorting uses the value stored under this role, not the text shown, so numbers sort by size
    // and names by the locale.
    m_sorted->setSortRole(Qt::UserRole);
    m_sorted->setSortLocaleAware(true);
    m_pupils = new QTableView;
    m_pupils->setObjectName(QStringLiteral("Pupils"));
    m_pupils->setAccessibleName(QStringLiteral("生徒ごとの成績"));
    m_pupils->setModel(m_sorted);
    m_pupils->setSortingEnabled(true);
    // Sets the header's first sort mark, which fillPupils() reads to sort again after each refill.
    m_pupils->sortByColumn(0, Qt::AscendingOrder);
    m_pupils->verticalHeader()->hide();
    m_pupils->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pupils->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pupils->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pupils->setWordWrap(false);
    m_pupils->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* erase = new QAction(QStringLiteral("この生徒の履歴を消去(&E)..."), m_pupils);
    erase->setObjectName(QStringLiteral("ErasePupil"));
    m_pupils->addAction(erase);
    m_pupils->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu acts on the current row, and passes it as a row of the sorted view, which is what
    // erasePupil() expects.
    connect(erase, &QAction::triggered, this, [this] {
        const QModelIndex current = m_pupils->currentIndex();
        if (current.isValid())
            erasePupil(current.row());
    });
    // The count per level beside the pupils, narrow: a level and a number a row.
    m_levelCounts = makeTable(QStringLiteral("LevelCounts"));
    m_levelCounts->horizontalHeader()->setStretchLastSection(true);
    auto* countsTitle = namedLabel(QStringLiteral("LevelCountsTitle"), true);
    auto* counts = new QVBoxLayout;
    counts->addWidget(countsTitle);
    counts->addWidget(m_levelCounts, 1);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(m_pupils, 1);
    tableRow->addLayout(counts);
    auto* pupilsLayout = new QVBoxLayout(pupils);
    pupilsLayout->addWidget(namedLabel(QStringLiteral("Facts")));
    pupilsLayout->addWidget(namedLabel(QStringLiteral("ChoiceText")));
    pupilsLayout->addLayout(tableRow, 1);
    // Each name is that of a note in the sheet. A note the sheet leaves out keeps its last text,
    // except ScopeNote, which showSheet() clears first.
    for (const QString& note :
         {QStringLiteral("ScopeNote"), QStringLiteral("PupilsNote"), QStringLiteral("ChoiceNote"),
          QStringLiteral("TrendNote"), QStringLiteral("LevelNote")})
        pupilsLayout->addWidget(namedLabel(note, true));
    pupilsLayout->addWidget(new QLabel(QStringLiteral("見出しをクリックすると並べ替えます。行をダブルクリック"
                                                      "するか Enter で、その生徒の成績印刷を開きます。")));
    m_views->addTab(pupils, QStringLiteral("生徒(&1)"));

    auto* weeks = new QWidget;
    weeks->setObjectName(QStringLiteral("WeeksPage"));
    m_chart = new QChartView;
    m_chart->setObjectName(QStringLiteral("WeekChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_weeks = makeTable(QStringLiteral("Weeks"));
    auto* weeksLayout = new QGridLayout(weeks);
    weeksLayout->addWidget(namedLabel(QStringLiteral("WeeksTitle")), 0, 0, 1, 2);
    weeksLayout->addWidget(namedLabel(QStringLiteral("WeeksText")), 1, 0, 1, 2);
    weeksLayout->addWidget(m_chart, 2, 0);
    weeksLayout->addWidget(m_weeks, 2, 1);
    weeksLayout->addWidget(namedLabel(QStringLiteral("WeeksNote"), true), 3, 0, 1, 2);
    weeksLayout->setColumnStretch(0, 2);
    weeksLayout->setColumnStretch(1, 1);
    m_views->addTab(weeks, QStringLiteral("週ごとの推移(&2)"));

    auto* keys = new QWidget;
    keys->setObjectName(QStringLiteral("WeakKeysPage"));
    m_keyboard = new KeyShadeView;
    m_speedKeyboard = new KeyShadeView;
    m_speedKeyboard->setObjectName(QStringLiteral("SpeedKeyboard"));
    m_speedKeyboard->setAccessibleName(QStringLiteral("キーごとの時間のキーボード"));
    // Side by side, each may be drawn smaller than its natural size.
    for (KeyShadeView* board : {m_keyboard, m_speedKeyboard})
        board->setMinimumSize(board->minimumSizeHint() * 0.7);
    m_weakest = makeTable(QStringLiteral("Weakest"));
    m_fingers = makeTable(QStringLiteral("Fingers"));
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_weakest, 3);
    tables->addWidget(m_fingers, 2);
    // The keys' times: the slowest keys and the weakest keys then and now, each under its title.
    auto* times = new QHBoxLayout;
    // For each name this makes the pair showSheet() looks for: the table itself, and a label such
    // as "SlowestTitle" above it.
    for (auto [name, title, stretch] :
         {std::tuple{QStringLiteral("Slowest"), QStringLiteral("遅いキー"), 2},
          std::tuple{QStringLiteral("KeyChanges"), QStringLiteral("ミスの多いキーの変化"), 3}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(namedLabel(name + QStringLiteral("Title")));
        QTableWidget* table = makeTable(name);
        table->setAccessibleName(title);
        column->addWidget(table);
        times->addLayout(column, stretch);
    }
    auto* boards = new QGridLayout;
    boards->addWidget(m_keyboard, 0, 0);
    boards->addWidget(m_speedKeyboard, 0, 1);
    boards->addWidget(namedLabel(QStringLiteral("KeyLegend"), true), 1, 0);
    boards->addWidget(namedLabel(QStringLiteral("SpeedLegend"), true), 1, 1);
    auto* keysLayout = new QVBoxLayout(keys);
    keysLayout->addWidget(namedLabel(QStringLiteral("KeyWindowText")));
    keysLayout->addLayout(boards, 2);
    keysLayout->addLayout(tables, 3);
    keysLayout->addLayout(times, 2);
    m_views->addTab(keys, QStringLiteral("苦手キー(&3)"));
    // The class's assignments: a tab of its own, with its own files.
    m_views->addTab(new AssignmentsTab(m_services), QStringLiteral("課題(&4)"));
    return m_views;
}

// connectActions() takes these buttons by position: print, preview, PDF, CSV. A change of order in
// addButtons() must be followed there.
QLayout* Tclass::makeActions()
{
    auto* row = new QHBoxLayout;
    m_actions = ReportFiles::addButtons(row);
    m_cp932 = ReportFiles::makeCp932Choice();
    row->addWidget(m_cp932);
    row->addStretch(1);
    m_close = new QPushButton(QStringLiteral("閉じる(&X)"));
    m_close->setObjectName(QStringLiteral("Close"));
    m_close->setAutoDefault(false);
    row->addWidget(m_close);
    return row;
}

// The lists are connected through activated, which only a user's choice sends, so filling or
// restoring them in code starts no reading. A new key window reads at once; a new class or date
// waits for the button or for Enter in the class field.
void Tclass::connectActions()
{
    connect(m_actions[0], &QPushButton::clicked, this, &Tclass::printSheet);
    connect(m_actions[1], &QPushButton::clicked, this, &Tclass::previewSheet);
    connect(m_actions[2], &QPushButton::clicked, this, &Tclass::savePdf);
    connect(m_actions[3], &QPushButton::clicked, this, &Tclass::saveCsv);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(m_read, &QPushButton::clicked, this, &Tclass::load);
    connect(m_class->lineEdit(), &QLineEdit::returnPressed, this, &Tclass::load);
    connect(m_keyWindow, &QComboBox::activated, this, &Tclass::load);
    // Only sets the flag. The reading sees it when one of its callbacks next returns, so the stop
    // is not immediate.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopAsked = true; });
    connect(m_choice, &QComboBox::activated, this, &Tclass::showSheet);
    connect(m_pupils, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openPupil(index.row()); });
}

// Puts back the size, key window and folder kept by keep(). Without a data folder or a readable
// file, the defaults set earlier stay.
void Tclass::restoreKept()
{
    const QString path = m_services.state.DataDir + Treport::kOptionsFile;
    if (m_services.state.DataDir.isEmpty() || !OwnSettingsFile::canRead(path))
        return;
    const QSettings kept(path, QSettings::IniFormat);
    const QSize size = kept.value(kSizeKey).toSize();
    if (size.isValid())
        resize(size.expandedTo(minimumSizeHint()));
    // findData() gives -1 for a number no longer offered, and the default then stays.
    const int keyWindow = m_keyWindow->findData(kept.value(kKeyWindowKey).toInt());
    if (keyWindow >= 0)
        m_keyWindow->setCurrentIndex(keyWindow);
    const QString folder = kept.value(kFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_files.setFolder(folder);
}

// Called by closeEvent() once the window really closes. The folder is written only if one is set,
// so an earlier kept folder is not replaced by an empty one.
void Tclass::keep() const
{
    const QString& dataDir = m_services.state.DataDir;
    if (dataDir.isEmpty() || !OwnSettingsFile::canWrite(dataDir + Treport::kOptionsFile))
        return;
    QSettings options(dataDir + Treport::kOptionsFile, QSettings::IniFormat);
    options.setValue(kSizeKey, size());
    options.setValue(kKeyWindowKey, m_keyWindow->currentData().toInt());
    if (!m_files.folder().isEmpty())
        options.setValue(kFolderKey, m_files.folder());
}

ClassQuery Tclass::query() const
{
    // A typed text equal to an item counts as that item, so typing "すべてのクラス" gives the empty name
    // and not a class so called. Other text is taken as a class name with the spaces at its ends
    // removed; spaces alone also give the empty name.
    const int index = m_class->findText(m_class->currentText());
    const QString className =
        index >= 0 ? m_class->itemData(index).toString() : m_class->currentText().trimmed();
    return {className, m_from->date(), m_to->date(), m_keyWindow->currentData().toInt()};
}

// The current item's data is an index into m_figures.choices. With no item, or an index out of
// range, the answer is mostPractised()'s choice, and with none of those a default CourseChoice, so
// callers need no check for null.
CourseChoice Tclass::shownChoice() const
{
    const int index = m_choice->currentData().isValid() ? m_choice->currentData().toInt() : -1;
    if (index >= 0 && index < int(m_figures.choices.size()))
        return m_figures.choices[size_t(index)].choice;
    const ClassChoice* most = m_figures.mostPractised();
    return most ? most->choice : CourseChoice{};
}

// Closes off everything that could start another reading or use figures about to be replaced: with
// m_views disabled no pupil can be opened or erased. The close button and Escape still work and
// are handled by closeEvent().
void Tclass::setReading(bool reading)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_class, m_from, m_to, m_keyWindow, m_read, m_choice, m_views,
                                         m_actions[0], m_actions[1], m_actions[2], m_actions[3]})
        control->setEnabled(!reading);
    m_progress->setVisible(reading);
    m_stop->setVisible(reading);
}

void Tclass::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first reading starts once the window is on the screen, so that its progress is seen.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        // A zero timer runs load() once the event loop is reached again. m_loadedOnce is set
        // beforehand, so showing the window again does not read again.
        QTimer::singleShot(0, this, &Tclass::load);
    }
}

// Reads the chosen class and days, replaces m_figures and refills the window. It may run for long
// and handles events meanwhile, so user actions can arrive in the middle of it; a stop or a
// failure still goes on to show what was returned, with the problem in the status line.
void Tclass::load()
{
    // The callbacks below handle events, so a call can arrive during a reading; it is dropped, not
    // queued.
    if (m_loading)
        return;
    m_loadedOnce = true;
    ClassQuery wanted = query();
    // Days given the wrong way round are swapped in the query only: from 2024/04/30 to 2024/04/01
    // reads the whole of April, and the fields stay as typed.
    if (wanted.from.isValid() && wanted.to.isValid() && wanted.from > wanted.to)
        std::swap(wanted.from, wanted.to);
    m_loading = true;
    m_stopAsked = false;
    setReading(true);
    // A range of 0 to 0 shows a moving bar without a length, until the reader can tell its share.
    m_progress->setRange(0, 0);
    m_status->setText(QStringLiteral("読み込んでいます..."));
    // Whole seconds are shown, so 3500 ms reads as 3. Events are handled before the flag is looked
    // at, so a click on the stop button counts in the same call.
    StatusWaiting waiting([this](qint64 waitedMs) {
        m_status->setText(QStringLiteral("履歴のサーバーが応答しません（%1秒）。待っています。"
                                         "「中止」でやめられます。")
                              .arg(waitedMs / 1000));
        QCoreApplication::processEvents();
        return !m_stopAsked;
    });
    // Declared after waiting, so it is destroyed before the object it was given. It lasts to the
    // end of load() and so spans the delivery, the reading and the levels.
    const WaitingScope waitingScope(m_services.history, waiting);
    // Runs that waited for the history are in it before the class is read, as for the report.
    m_services.history.deliverPending();

    // The window keeps answering while the history is read: events are handled between runs (or
    // before the store's sums are asked), so the stop button works and a close waits for the reading
    // to stop.
    ClassLoad loaded = ClassLoader::read(
        m_services.history.backend(), wanted,
        [this](qint64 runs, double share) {
            // A negative share means it is not known, and the bar keeps moving. A known one is
            // shown in thousandths: 0.25 sets 250 of 1000.
            if (share >= 0) {
                m_progress->setRange(0, 1000);
                m_progress->setValue(int(share * 1000));
            }
            m_status->setText(QStringLiteral("読み込んでいます... %1回").arg(runs));
            QCoreApplication::processEvents();
            return !m_stopAsked;
        },
        m_progressMs);
    // The levels passed, through the same backend: on a server, off this thread too.
    if (loaded.complete())
        m_status->setText(QStringLiteral("級を読んでいます..."));
    // Fills in loaded, so it has to come before its figures are copied to m_figures.
    ClassLoader::addLevels(m_services.history.backend(), Levels::load(m_services.state.AppDir), loaded);
    // From here pointers into the old figures, such as those from pupilAt(), are no longer valid.
    m_figures = loaded.figures;
    // Must be cleared before showSheet(), which leaves the output buttons disabled while it is
    // set, and before close(), which closeEvent() would refuse.
    m_loading = false;
    setReading(false);
    // The classes found when every class is read can be chosen from then on.
    for (const QString& name : m_figures.classNames) {
        // Looked up by data, so a class already listed is not added twice. The empty name is left
        // out because as data it stands for all classes.
        if (!name.isEmpty() && m_class->findData(name) < 0)
            m_class->addItem(name, name);
    }
    // Must come before showSheet(), which takes the choice to show from this list.
    fillChoices();
    showSheet();
    const QString problem = loaded.problem();
    QString status =
        problem.isEmpty()
            ? QStringLiteral("%1人、%2回").arg(m_figures.pupils.size()).arg(m_figures.runs) +
                  (m_figures.ownRunsOnly ? QStringLiteral("（この接続で見える自分の練習だけ）") : QString())
            : problem;
    // This PC's runs that could not be handed to the history yet are not in the figures.
    if (const qint64 waiting = m_services.history.pendingRuns(); waiting > 0)
        status += QStringLiteral("（このPCの記録待ちの練習 %1回は含まれません）").arg(waiting);
    m_status->setText(status);
    // A close asked for during the reading was put off by closeEvent() and is made good here,
    // before a warning could hold it up.
    if (m_closeAfterLoading) {
        close();
        return;
    }
    // A stop the user asked for gets no warning box; its text in the status line is enough.
    if (!loaded.stopped && !m_stopAsked && !problem.isEmpty())
        m_services.boxes.warning(problem, kTitle);
}

// Rebuilds the list in the order of m_figures.choices, each item carrying its index for
// shownChoice(). Setting the current item in code does not send activated, so the caller has to
// call showSheet() itself.
void Tclass::fillChoices()
{
    const CourseChoice before = shownChoice();
    const bool hadChoice = m_choice->count() > 0;
    m_choice->clear();
    for (size_t i = 0; i < m_figures.choices.size(); ++i) {
        const ClassChoice& choice = m_figures.choices[i];
        m_choice->addItem(QStringLiteral("%1（%2人、%3回）")
                              .arg(ClassFiguresText::choiceText(choice.choice))
                              .arg(choice.pupils)
                              .arg(choice.runs),
                          int(i));
    }
    const ClassChoice* keep = hadChoice ? m_figures.find(before) : nullptr;
    if (!keep)
        keep = m_figures.mostPractised();
    // keep points into the choices vector, so the distance from its start is the item's place: a
    // pointer to the fourth entry gives 3.
    if (keep)
        m_choice->setCurrentIndex(int(keep - m_figures.choices.data()));
}

// Makes the sheet again from m_figures and shows it, without reading the history, so a change of
// choice is quick. It serves the constructor, load() and the list of choices.
void Tclass::showSheet()
{
    const CourseChoice shown = shownChoice();
    m_sheet = ClassSheet::of(m_figures, shown);
    // Said only while the view is limited to the connection's own pupil.
    if (auto* scope = findChild<QLabel*>(QStringLiteral("ScopeNote")))
        scope->clear();
    // Each note, line of facts and table goes to the widget of the same name; a block without one
    // is passed over. The search covers the whole window, the assignments tab included, so a name
    // used twice could put a text in the wrong place.
    for (const SheetPart& part : m_sheet.parts) {
        for (const SheetBlock& block : part.blocks) {
            if (block.kind == SheetBlock::Kind::Note || block.kind == SheetBlock::Kind::Facts) {
                if (auto* label = findChild<QLabel*>(block.note.name))
                    label->setText(block.kind == SheetBlock::Kind::Facts ? ReportSheet::factsLine(block.facts)
                                                                         : block.note.text);
            } else if (block.kind == SheetBlock::Kind::Table) {
                // The pupils' table is a QTableView and not a QTableWidget, so it is not found
                // here; fillPupils() fills it.
                if (auto* table = findChild<QTableWidget*>(block.table.name)) {
                    fillTable(table, block.table);
                    table->setAccessibleName(block.table.title);
                }
                if (auto* title = findChild<QLabel*>(block.table.name + QStringLiteral("Title")))
                    title->setText(block.table.title);
            }
        }
    }
    fillPupils();
    // The count per level as narrow as its columns, its title wrapped to that width.
    int countsWidth =
        2 * m_levelCounts->frameWidth() + m_levelCounts->verticalScrollBar()->sizeHint().width();
    // Each column takes the wider of its heading and its cells. The cast is needed because
    // QTableView makes sizeHintForColumn() protected, while the base class has it public.
    for (int c = 0; c < m_levelCounts->columnCount(); ++c)
        countsWidth += std::max(m_levelCounts->horizontalHeader()->sectionSizeHint(c),
                                static_cast<QAbstractItemView*>(m_levelCounts)->sizeHintForColumn(c));
    auto* countsTitle = findChild<QLabel*>(QStringLiteral("LevelCountsTitle"));
    if (countsTitle) {
        // The title breaks before its ladder's name, never inside a word; the table grows to
        // the wider of its two lines.
        QString text = countsTitle->text();
        // "AB（CD）" becomes "AB" above "（CD）". This counts on the loop above having just set the
        // title afresh; on a title already broken it would add a second break.
        if (const qsizetype open = text.indexOf(u'（'); open > 0)
            text.insert(open, u'\n');
        countsTitle->setText(text);
        for (const QString& line : text.split(u'\n'))
            countsWidth = std::max(countsWidth, countsTitle->fontMetrics().horizontalAdvance(line) + 2);
    }
    m_levelCounts->setFixedWidth(countsWidth);
    if (countsTitle)
        countsTitle->setFixedWidth(countsWidth);
    m_keyboard->setWeakKeys(m_sheet.keyboards.at(0));
    m_speedKeyboard->setWeakKeys(m_sheet.keyboards.at(1));
    // setChart() gives the ownership of the old chart back to the caller, so it is fetched first
    // and deleted once the new one is in place.
    QChart* old = m_chart->chart();
    QChart* chart = WeekChart::make(m_figures.find(shown));
    chart->setTitle(ClassSheet::choiceName(m_figures, shown));
    m_chart->setChart(chart);
    delete old;
    // Named by its title; its figures are the weeks' table beside it.
    const QString chartName = chart->title() + QStringLiteral("の週ごとの推移のグラフ");
    m_chart->setAccessibleName(chartName);
    // The viewport is a widget of its own inside the view, so it is given the name as well.
    m_chart->viewport()->setAccessibleName(chartName);
    // The label was filled by the loop above, so this has to stay after it.
    if (const auto* summary = findChild<QLabel*>(QStringLiteral("WeeksText")))
        m_chart->setAccessibleDescription(summary->text());
    // Has the last word on the output buttons: setReading(false) enables them whatever the
    // figures, and here they go off again if there is no pupil to print.
    const bool any = !m_figures.pupils.empty();
    for (QPushButton* action : m_actions)
        action->setEnabled(any && !m_loading);
}

// Takes the texts from the sheet and the sort values from the figures. The sheet's rows must match
// m_figures.pupils and its columns pupilColumns(), place by place, since the same numbers index
// both.
void Tclass::fillPupils()
{
    const SheetTable* table = m_sheet.table(QStringLiteral("Pupils"));
    const std::vector<ClassSheet::PupilColumn> columns = ClassSheet::pupilColumns(m_figures);
    const CourseChoice shown = shownChoice();
    // clear() takes the headings and columns away too, which suits columns that change with the
    // figures; both are set again below.
    m_pupilModel->clear();
    m_pupilModel->setColumnCount(int(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c)
        m_pupilModel->setHeaderData(c, Qt::Horizontal, table->columns[size_t(c)].title);
    for (int row = 0; row < int(m_figures.pupils.size()); ++row) {
        const PupilFigures& pupil = m_figures.pupils[size_t(row)];
        QList<QStandardItem*> items;
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString& text = table->rows[size_t(row)][c];
            auto* item = new QStandardItem(text);
            item->setTextAlignment(alignmentOf(table->columns[size_t(c)].alignment));
            const ClassSheet::PupilColumn column = columns[size_t(c)];
            // Name and class sort as text, the rest by their number: as text "10" would come
            // before "9".
            if (column == ClassSheet::PupilColumn::Name || column == ClassSheet::PupilColumn::Class)
                item->setData(text, Qt::UserRole);
            else
                item->setData(ClassSheet::sortValue(pupil, column, shown), Qt::UserRole);
            // Stays with the item when the view is sorted and leads pupilAt() back to the right
            // pupil.
            item->setData(row, kPupilIndexRole);
            items.append(item);
        }
        m_pupilModel->appendRow(items);
    }
    // The names take the width left over.
    m_pupils->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The rows were just replaced, so they are sorted again by the column and direction the header
    // holds, and the user's order survives a reload.
    m_sorted->sort(m_pupils->horizontalHeader()->sortIndicatorSection(),
                   m_pupils->horizontalHeader()->sortIndicatorOrder());
}

// Turns a row as seen into its pupil: if the first row seen carries index 5, the answer is
// m_figures.pupils[5]. Null means no such row. The pointer holds only until load() replaces
// m_figures.
const PupilFigures* Tclass::pupilAt(int row) const
{
    const QModelIndex index = m_sorted->index(row, 0);
    if (!index.isValid())
        return nullptr;
    const int pupil = index.data(kPupilIndexRole).toInt();
    if (pupil < 0 || pupil >= int(m_figures.pupils.size()))
        return nullptr;
    return &m_figures.pupils[size_t(pupil)];
}

// Takes a row of the sorted view. True means the runs were erased and the class read again; false
// covers no such row, a reading under way, a "no" from the user and a failure, which is shown.
bool Tclass::erasePupil(int row)
{
    const PupilFigures* pupil = pupilAt(row);
    if (!pupil || m_loading)
        return false;
    // The wording for a missing class is for the messages only; the history is given the pupil's
    // real class name, empty or not.
    const QString className = pupil->className.isEmpty() ? QStringLiteral("クラスなし") : pupil->className;
    if (!m_services.boxes.askYesNo(
            QStringLiteral("%1（%2）の練習の記録を、表示中の期間だけでなくすべて履歴から消去します。"
                           "元に戻せません。消去しますか？")
                .arg(pupil->name, className),
            kTitle))
        return false;
    const HistoryErasure erased = m_services.history.erasePupil(pupil->className, pupil->name);
    if (!erased.ok()) {
        m_services.boxes.warning(erased.problem, kTitle);
        return false;
    }
    m_services.boxes.information(QStringLiteral("%1（%2）の記録 %3回を消去しました")
                                     .arg(pupil->name, className)
                                     .arg(erased.erasedRuns),
                                 kTitle);
    // Erased runs change the class's medians, weak keys and counts too, so everything is read
    // again. pupil points into the old figures and must not be used after this call.
    load();
    return true;
}

// Opens a report of its own for the pupil in a row of the sorted view, and returns it, or null if
// there is no such row. Several may be open at once.
QWidget* Tclass::openPupil(int row)
{
    const PupilFigures* pupil = pupilAt(row);
    if (!pupil)
        return nullptr;
    // Made before the report, which is built on its services, and then made the report's child.
    // QObject deletes children after the derived destructor has run, so the services last as long
    // as the report uses them.
    auto* pupilServices = new PupilServices(m_services, this, *pupil);
    auto* report = new Treport(pupilServices->services);
    pupilServices->setParent(report);
    report->setAttribute(Qt::WA_DeleteOnClose);
    // Kept as a QPointer: a report deletes itself when closed and its entry turns null, which the
    // destructor and closeEvent() allow for.
    m_reports.append(report);
    report->show();
    report->raise();
    report->activateWindow();
    return report;
}

QString Tclass::fileName() const
{
    return kTitle + u'_' + ReportFiles::fileNameOf(m_sheet.user);
}

bool Tclass::savePdfTo(const QString& path)
{
    // Draws the sheet as now shown, so the PDF has the choice picked in the window. The result is
    // that of the write.
    return m_files.write(path, ReportPages::pdf(m_sheet, m_services.clock.now()));
}

// The file gets the sheet and then every pupil's figures of every choice, which the window does
// not show.
bool Tclass::saveCsvTo(const QString& path, CsvEncoding encoding)
{
    QByteArray bytes;
    // The pieces are gathered in memory and written only after finish() has answered, so a
    // character that CP932 lacks leaves no half-written file behind.
    ReportCsv csv(encoding, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    csv.sheet(m_sheet);
    const SheetTable choices = ClassSheet::choicesTable(m_figures);
    csv.table(choices);
    if (csv.finish() == CsvStatus::NotInCp932) {
        m_files.notInCp932();
        return false;
    }
    return m_files.write(path, bytes);
}

void Tclass::printSheet()
{
    // The pages are painted from m_sheet, the same sheet the window shows, so paper and screen
    // agree.
    m_files.print(fileName(), [this](QPrinter& printer) {
        ReportPages::paint(printer, m_sheet, m_services.clock.now());
    });
}

void Tclass::previewSheet()
{
    // The sheet and the clock are read when the function runs, not when it is handed over, so each
    // painting carries its own time.
    m_files.preview(fileName(), [this](QPrinter& printer) {
        ReportPages::paint(printer, m_sheet, m_services.clock.now());
    });
}

void Tclass::savePdf()
{
    const QString path = m_files.askPdfPath(fileName());
    // An empty path means there is nothing to save to, and no message is given.
    if (!path.isEmpty())
        savePdfTo(path);
}

void Tclass::saveCsv()
{
    const QString path = m_files.askCsvPath(fileName());
    // The encoding is read from the check box after the path was asked for, and UTF-8 with a byte
    // order mark is used when it is not ticked.
    if (!path.isEmpty())
        saveCsvTo(path, m_cp932->isChecked() ? CsvEncoding::Cp932 : CsvEncoding::Utf8WithBom);
}

// Closes at once when idle. During a reading it only asks for the stop and refuses the event,
// because load() is still running further up the stack and uses this window; load() calls close()
// again when it is done.
void Tclass::closeEvent(QCloseEvent* event)
{
    // A reading under way is stopped first; the window closes once it has.
    if (m_loading) {
        m_stopAsked = true;
        m_closeAfterLoading = true;
        event->ignore();
        return;
    }
    keep();
    // The reports go with the class view, since their way back leads to it. Entries of reports
    // closed earlier are null and passed over.
    for (const QPointer<QWidget>& report : m_reports) {
        if (report)
            report->close();
    }
    event->accept();
    // Comes last, when the options are kept and the reports closed. The target was settled in the
    // constructor: the report if the view was opened from there, otherwise the title.
    m_services.navigator.show(m_backTo);
}
