#include "report/Treport.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "history/HistoryStore.h"
#include "look/DropDownEscape.h"
#include "practice/DateTimeSource.h"
#include "practice/KeyboardModel.h"
#include "report/KeyShadeView.h"
#include "report/ProgressChart.h"
#include "report/ReportPages.h"
#include "settings/DurableFile.h"
#include "settings/OwnSettingsFile.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

const QString Treport::kOptionsFile = QStringLiteral("kibarin-report.ini");

namespace {

const QString kTitle = QStringLiteral("成績印刷");
const QString kSizeKey = QStringLiteral("ReportWindow/Size");
constexpr QSize kFirstSize{820, 620};
// A read-only table with one line per row; the stretched column takes the width left over.
QTableWidget* makeTable(const QString& name, const QStringList& headings, int rows, int stretched)
{
    auto* table = new QTableWidget(rows, int(headings.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(stretched, QHeaderView::Stretch);
    return table;
}

void setCell(QTableWidget* table, int row, int column, const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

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

// A user name as a file name: the characters that no file name may hold become "_".
QString fileNameOf(const QString& user)
{
    QString name = user.trimmed();
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("成績") : name;
}

QString percentOrDash(int targets, double rate)
{
    return targets > 0 ? ReportFigures::percent(rate) : QStringLiteral("－");
}

} // namespace

Treport::Treport(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("Treport"));
    setWindowTitle(kTitle);
    m_choosePath = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, kTitle, suggested, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };

    m_users = new QComboBox;
    m_users->setObjectName(QStringLiteral("UserList"));
    m_users->setPlaceholderText(QStringLiteral("ユーザーを選んでください"));
    m_users->setMinimumContentsLength(16);
    const AppState& state = services.state;
    const QByteArray signedIn = HistoryStore::userKey(state.CurrentUser);
    int current = -1;
    for (const QString& name : UserRegistry(services.state, services.settings).ReadUserNames()) {
        if (name.isEmpty())
            continue;
        if (current < 0 && !state.CurrentUser.isEmpty() && HistoryStore::userKey(name) == signedIn)
            current = m_users->count();
        m_users->addItem(name);
    }
    m_users->setCurrentIndex(current);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("Status"));

    auto* top = new QHBoxLayout;
    top->addWidget(buddyLabel(QStringLiteral("ユーザー(&U):"), m_users));
    top->addWidget(m_users);
    top->addSpacing(16);
    top->addWidget(m_status, 1);

    m_views = new QTabWidget;
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->addTab(makeTablesPage(), QStringLiteral("成績表(&1)"));
    m_views->addTab(makeProgressPage(), QStringLiteral("推移(&2)"));
    m_views->addTab(makeWeakKeysPage(), QStringLiteral("苦手キー(&3)"));

    const std::array<std::pair<QString, QString>, 4> actions{{
        {QStringLiteral("Print"), QStringLiteral("印刷(&P)...")},
        {QStringLiteral("Preview"), QStringLiteral("印刷プレビュー(&V)...")},
        {QStringLiteral("SavePdf"), QStringLiteral("PDF保存(&D)...")},
        {QStringLiteral("SaveCsv"), QStringLiteral("CSV出力(&S)...")},
    }};
    auto* bottom = new QHBoxLayout;
    for (size_t i = 0; i < actions.size(); ++i) {
        m_actions[i] = new QPushButton(actions[i].second);
        m_actions[i]->setObjectName(actions[i].first);
        m_actions[i]->setAutoDefault(false);
        bottom->addWidget(m_actions[i]);
    }
    m_cp932 = new QCheckBox(QStringLiteral("CSVをCP932で書く(&J)"));
    m_cp932->setObjectName(QStringLiteral("Cp932"));
    m_cp932->setToolTip(QStringLiteral("古い表計算ソフト向けです。ふだんはUTF-8（BOM付き）で書きます。"));
    bottom->addWidget(m_cp932);
    bottom->addStretch(1);
    m_close = new QPushButton(QStringLiteral("閉じる(&X)"));
    m_close->setObjectName(QStringLiteral("Close"));
    m_close->setAutoDefault(false);
    bottom->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_views, 1);
    layout->addLayout(bottom);

    connect(m_actions[0], &QPushButton::clicked, this, &Treport::printReport);
    connect(m_actions[1], &QPushButton::clicked, this, &Treport::previewReport);
    connect(m_actions[2], &QPushButton::clicked, this, &Treport::savePdf);
    connect(m_actions[3], &QPushButton::clicked, this, &Treport::saveCsv);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    DropDownEscape::guard(*this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(m_users, &QComboBox::currentIndexChanged, this, [this] { reload(); });

    fillCourses();
    resize(kFirstSize);
    if (!state.DataDir.isEmpty() && OwnSettingsFile::canRead(state.DataDir + kOptionsFile)) {
        const QSize kept =
            QSettings(state.DataDir + kOptionsFile, QSettings::IniFormat).value(kSizeKey).toSize();
        if (kept.isValid())
            resize(kept.expandedTo(minimumSizeHint()));
    }
    reload();
    m_users->setFocus();
}

QString Treport::user() const
{
    return m_users->currentIndex() >= 0 ? m_users->currentText() : QString();
}

QWidget* Treport::makeTablesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TablesPage"));
    auto* grid = new QGridLayout(page);
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("Totals"));
    grid->addWidget(m_totals, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<size_t>(i);
        m_captions[index] = new QLabel(ScoreTable::viewCaption(int16_t(i + 1)));
        m_captions[index]->setObjectName(QStringLiteral("Caption%1").arg(i + 1));
        m_tables[index] =
            makeTable(QStringLiteral("Table%1").arg(i + 1),
                      {QStringLiteral("コース"), QStringLiteral("ヒット"), QStringLiteral("ミス"),
                       QStringLiteral("スコア"), QStringLiteral("更新日時")},
                      ScoreTable::kRows, 0);
        // All nine rows in view, as in the score window.
        QTableWidget* table = m_tables[index];
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                                ScoreTable::kRows * table->verticalHeader()->defaultSectionSize() +
                                2 * table->frameWidth());
        const int row = 1 + (i / 2) * 2;
        grid->addWidget(m_captions[index], row, i % 2);
        grid->addWidget(m_tables[index], row + 1, i % 2);
    }
    return page;
}

QWidget* Treport::makeProgressPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ProgressPage"));
    m_drill = makeCombo(QStringLiteral("Drill"),
                        {ReportFigures::drillName(Drill::Position), ReportFigures::drillName(Drill::Word)});
    m_course = makeCombo(QStringLiteral("Course"), {});
    m_mode =
        makeCombo(QStringLiteral("Mode"), {ReportFigures::timeModeName(0), ReportFigures::timeModeName(1),
                                           ReportFigures::timeModeName(2)});
    QStringList ranges;
    for (int runs : ReportFigures::kProgressRanges)
        ranges.append(QStringLiteral("直近%1回").arg(runs));
    m_range = makeCombo(QStringLiteral("Range"), ranges);
    m_range->setCurrentIndex(1);
    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("ProgressText"));
    m_chart = new QChartView;
    m_chart->setObjectName(QStringLiteral("Chart"));
    m_chart->setRenderHint(QPainter::Antialiasing);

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
    layout->addWidget(m_progressText);
    layout->addWidget(m_chart, 1);

    connect(m_drill, &QComboBox::currentIndexChanged, this, [this] {
        fillCourses();
        loadProgress();
    });
    for (QComboBox* combo : {m_course, m_mode, m_range})
        connect(combo, &QComboBox::activated, this, [this] { loadProgress(); });
    return page;
}

QWidget* Treport::makeWeakKeysPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("WeakKeysPage"));
    QStringList windows;
    for (int runs : ReportFigures::kKeyWindows)
        windows.append(QStringLiteral("直近%1回").arg(runs));
    m_keyWindow = makeCombo(QStringLiteral("KeyWindow"), windows);
    m_keyWindow->setCurrentIndex(1);
    m_keyWindowText = new QLabel;
    m_keyWindowText->setObjectName(QStringLiteral("KeyWindowText"));
    m_keyboard = new KeyShadeView;
    m_weakest = makeTable(QStringLiteral("Weakest"),
                          {QStringLiteral("順位"), QStringLiteral("キー"), QStringLiteral("指"),
                           QStringLiteral("出題"), QStringLiteral("ミス"), QStringLiteral("ミス率")},
                          0, 2);
    m_fingers = makeTable(
        QStringLiteral("Fingers"),
        {QStringLiteral("指"), QStringLiteral("出題"), QStringLiteral("ミス"), QStringLiteral("ミス率")}, 0,
        0);

    auto* choice = new QHBoxLayout;
    choice->addWidget(buddyLabel(QStringLiteral("対象(&W):"), m_keyWindow));
    choice->addWidget(m_keyWindow);
    choice->addWidget(m_keyWindowText, 1);
    auto* tables = new QHBoxLayout;
    auto* weakest = new QVBoxLayout;
    weakest->addWidget(
        new QLabel(QStringLiteral("ミスの多いキー（%1回以上出題されたキー）").arg(WeakKeys::kRankedFrom)));
    weakest->addWidget(m_weakest);
    auto* fingers = new QVBoxLayout;
    fingers->addWidget(new QLabel(QStringLiteral("指ごとのミス率")));
    fingers->addWidget(m_fingers);
    tables->addLayout(weakest, 3);
    tables->addLayout(fingers, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choice);
    layout->addWidget(m_keyboard, 2);
    layout->addWidget(new QLabel(
        QStringLiteral("色が濃いキーほどミスが多く、数字はミス率（%）。灰色のキーは出題されていません。")));
    layout->addLayout(tables, 3);

    connect(m_keyWindow, &QComboBox::activated, this, [this] {
        m_data.weak =
            user().isEmpty()
                ? WeakKeys{}
                : ReportFigures::weakKeys(m_services.history.latestKeys(user(), keyRuns()), keyRuns());
        showWeakKeys();
    });
    return page;
}

void Treport::fillCourses()
{
    const auto drill = static_cast<Drill>(m_drill->currentIndex());
    const QSignalBlocker quiet(m_course);
    m_course->clear();
    for (int course = 0; course < ReportFigures::courseCount(drill); ++course)
        m_course->addItem(ReportFigures::courseName(drill, course));
    m_course->setCurrentIndex(0);
}

CourseChoice Treport::choice() const
{
    return {static_cast<Drill>(m_drill->currentIndex()), qMax(0, m_course->currentIndex()),
            m_mode->currentIndex()};
}

int Treport::progressRuns() const
{
    return ReportFigures::kProgressRanges[static_cast<size_t>(qMax(0, m_range->currentIndex()))];
}

int Treport::keyRuns() const
{
    return ReportFigures::kKeyWindows[static_cast<size_t>(qMax(0, m_keyWindow->currentIndex()))];
}

void Treport::reload()
{
    // Runs that waited for the history are in it before the report reads it.
    m_services.history.deliverPending();
    const QString name = user();
    m_data = name.isEmpty() ? ReportData{}
                            : ReportFigures::load(m_services.history, m_services.settings.snapshot(), name,
                                                  choice(), progressRuns(), keyRuns());
    if (name.isEmpty()) {
        m_data.progress.choice = choice();
        m_data.weak.windowRuns = keyRuns();
    }
    for (QPushButton* action : m_actions)
        action->setEnabled(!name.isEmpty());
    m_views->setEnabled(!name.isEmpty());
    showTables();
    showProgress();
    showWeakKeys();

    const qint64 waiting = m_services.history.pendingRuns();
    const QString& problem = m_services.history.problem();
    if (waiting > 0)
        m_status->setText(
            QStringLiteral("記録待ちの練習 %1回（%2）").arg(waiting).arg(m_services.history.pendingReason()));
    else if (!problem.isEmpty())
        m_status->setText(problem);
    else if (name.isEmpty())
        m_status->setText(QStringLiteral("ユーザーを選んでください。"));
    else if (!m_services.state.KeepHistory)
        m_status->setText(
            QStringLiteral("記録された練習 %1回（いまは履歴を記録しない設定です）").arg(m_data.runCount));
    else
        m_status->setText(QStringLiteral("記録された練習 %1回").arg(m_data.runCount));
}

void Treport::showTables()
{
    const ScoreTable& first = m_data.tables[0];
    m_totals->setText(user().isEmpty()
                          ? QString()
                          : QStringLiteral("ユーザー名  %1　　総打数  %2　　総使用数  %3")
                                .arg(m_data.user, first.totalHits.trimmed(), first.totalUses.trimmed()));
    for (size_t t = 0; t < m_tables.size(); ++t) {
        QTableWidget* table = m_tables[t];
        const ScoreTable& cells = m_data.tables[t];
        for (int row = 0; row < ScoreTable::kRows; ++row) {
            const ScoreRow& r = cells.rows[static_cast<size_t>(row)];
            setCell(table, row, 0, r.name, Qt::AlignLeft);
            setCell(table, row, 1, r.hits.trimmed(), Qt::AlignRight);
            setCell(table, row, 2, r.misses.trimmed(), Qt::AlignRight);
            setCell(table, row, 3, r.score.trimmed(), Qt::AlignRight);
            setCell(table, row, 4, r.date.isEmpty() ? QString() : r.date + u' ' + r.time, Qt::AlignHCenter);
        }
    }
}

void Treport::loadProgress()
{
    if (!user().isEmpty())
        m_data.progress = ReportFigures::progress(m_services.history, m_services.settings.snapshot(), user(),
                                                  choice(), progressRuns());
    else
        m_data.progress = ProgressSeries{choice(), {}, -1, {}};
    showProgress();
}

void Treport::showProgress()
{
    const ProgressSeries& series = m_data.progress;
    QChart* old = m_chart->chart();
    QChart* chart = ProgressChart::make(series);
    chart->setTitle(ProgressChart::choiceText(series.choice));
    m_chart->setChart(chart);
    delete old;
    if (series.points.empty()) {
        m_progressText->setText(
            QStringLiteral("この練習の記録はまだありません。時間いっぱい練習した回が並びます。"));
        return;
    }
    m_progressText->setText(QStringLiteral("%1回（%2〜%3）　最新 %4　移動平均 %5")
                                .arg(series.points.size())
                                .arg(series.points.front().at.toString(QStringLiteral("yyyy/MM/dd")),
                                     series.points.back().at.toString(QStringLiteral("yyyy/MM/dd")))
                                .arg(series.points.back().score)
                                .arg(series.points.back().average, 0, 'f', 1));
}

void Treport::showWeakKeys()
{
    const WeakKeys& weak = m_data.weak;
    m_keyboard->setWeakKeys(weak);
    if (weak.runs == 0)
        m_keyWindowText->setText(QStringLiteral("記録はまだありません"));
    else
        m_keyWindowText->setText(QStringLiteral("%1回分（%2〜%3）")
                                     .arg(weak.runs)
                                     .arg(weak.first.toString(QStringLiteral("yyyy/MM/dd")),
                                          weak.last.toString(QStringLiteral("yyyy/MM/dd"))));
    m_weakest->setRowCount(int(weak.weakest.size()));
    for (int row = 0; row < int(weak.weakest.size()); ++row) {
        const KeyRate& key = weak.weakest[static_cast<size_t>(row)];
        const auto finger = KeyboardModel::FingerOfCharacter(*KeyboardModel::KeyCharacter(key.key));
        setCell(m_weakest, row, 0, QString::number(row + 1), Qt::AlignRight);
        setCell(m_weakest, row, 1, ReportFigures::keyCap(key.key), Qt::AlignHCenter);
        setCell(m_weakest, row, 2, finger ? ReportFigures::fingerName(*finger) : QString(), Qt::AlignHCenter);
        setCell(m_weakest, row, 3, QString::number(key.targets), Qt::AlignRight);
        setCell(m_weakest, row, 4, QString::number(key.misses), Qt::AlignRight);
        setCell(m_weakest, row, 5, ReportFigures::percent(key.rate), Qt::AlignRight);
    }
    m_fingers->setRowCount(int(weak.fingers.size()));
    for (int row = 0; row < int(weak.fingers.size()); ++row) {
        const FingerRate& finger = weak.fingers[static_cast<size_t>(row)];
        setCell(m_fingers, row, 0, ReportFigures::fingerName(finger.finger), Qt::AlignHCenter);
        setCell(m_fingers, row, 1, QString::number(finger.targets), Qt::AlignRight);
        setCell(m_fingers, row, 2, QString::number(finger.misses), Qt::AlignRight);
        setCell(m_fingers, row, 3, percentOrDash(finger.targets, finger.rate), Qt::AlignRight);
    }
}

QString Treport::suggestedPath(const QString& extension) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString date = m_services.clock.now().toString(QStringLiteral("yyyyMMdd"));
    return QDir(folder).filePath(fileNameOf(user()) + u'_' + date + extension);
}

QString Treport::askPath(const QString& extension, const QString& filter)
{
    QString path = m_choosePath(suggestedPath(extension), filter);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += extension;
    if (QFileInfo::exists(path) &&
        !m_services.boxes.askYesNo(
            QStringLiteral("%1 はすでにあります。置き換えますか？").arg(QDir::toNativeSeparators(path)),
            kTitle))
        return {};
    return path;
}

bool Treport::writeFile(const QString& path, const QByteArray& bytes)
{
    if (!DurableFile::replace(path, bytes)) {
        m_services.boxes.warning(
            QStringLiteral("%1 に書き込めませんでした。フォルダーや空き容量を確かめてください。")
                .arg(QDir::toNativeSeparators(path)),
            kTitle);
        return false;
    }
    m_status->setText(QStringLiteral("%1 に保存しました").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool Treport::savePdfTo(const QString& path)
{
    return writeFile(path, ReportPages::pdf(m_data, m_services.clock.now()));
}

bool Treport::saveCsvTo(const QString& path, CsvEncoding encoding)
{
    ReportCsv csv(m_data);
    if (!m_services.history.forEachRun(user(), [&csv](const RunRecord& run) { csv.addRun(run); })) {
        m_services.boxes.warning(
            QStringLiteral("履歴を読めませんでした。%1").arg(m_services.history.problem()), kTitle);
        return false;
    }
    const std::optional<QByteArray> bytes = csv.bytes(encoding);
    if (!bytes) {
        m_services.boxes.warning(QStringLiteral("CP932 で表せない文字があります。UTF-8 で書いてください。"),
                                 kTitle);
        return false;
    }
    return writeFile(path, *bytes);
}

void Treport::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(kTitle + u' ' + user());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() == QDialog::Accepted)
        ReportPages::paint(printer, m_data, m_services.clock.now());
}

void Treport::previewReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { ReportPages::paint(*target, m_data, m_services.clock.now()); });
    preview.exec();
}

void Treport::savePdf()
{
    const QString path = askPath(QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        savePdfTo(path);
}

void Treport::saveCsv()
{
    const QString path = askPath(QStringLiteral(".csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        saveCsvTo(path, m_cp932->isChecked() ? CsvEncoding::Cp932 : CsvEncoding::Utf8WithBom);
}

void Treport::closeEvent(QCloseEvent* event)
{
    const QString& dataDir = m_services.state.DataDir;
    if (!dataDir.isEmpty() && OwnSettingsFile::canWrite(dataDir + kOptionsFile)) {
        QSettings options(dataDir + kOptionsFile, QSettings::IniFormat);
        options.setValue(kSizeKey, size());
    }
    event->accept();
    m_services.navigator.show(WindowId::Title);
}
