// Every window of the program as a screen reader sees it, read in process through QAccessible:
// the window's role, a name for every control one can use (never its value in place of a name)
// and no access key twice in a window. One row per window; a new window is one more row.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HelpIndex.h"
#include "app/HelpViewer.h"
#include "app/Tabout.h"
#include "app/Ttitle.h"
#include "app/WindowFlow.h"
#include "assignments/AssignmentDialog.h"
#include "look/AccessibleRoles.h"
#include "program/ProgramWindows.h"
#include "program/StoredHistoryEraser.h"
#include "scores/Tscore.h"
#include "history/HistoryStore.h"
#include "history/RunRecord.h"
#include "support/ServicesFixture.h"
#include "users/UserRegistry.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>
#include <set>

namespace {

struct ProgramFlow
{
    WindowFlow flow;
};

// The program's windows over a program folder of the built program (pictures, lists, help) and
// a data folder of the test's, with a registered user signed in who has practised.
struct Program : ProgramFlow, ServicesFixture
{
    Program() : ServicesFixture(flow)
    {
        state.DataDir = folder();
        useBuiltProgram(TestSupport::cp932(QStringLiteral("[KB_SYSTEM]\r\nNOW_USER=花子\r\nENTRY=1\r\n"
                                                          "[ENTRY_NAME]\r\nNAME=花子\r\n"
                                                          "[花子]\r\nTOTAL_HIT=100\r\nTOTAL_USE=4\r\n")));
        state.CurrentUser = QStringLiteral("花子");
        UserRegistry registry(state, settings);
        registry.SeedUserRecords();
        registry.AppendUserName(state.CurrentUser);
        // Runs of the home row, so that the report's chart and tables have figures.
        history.recordAll(12, [this](qint64 i, RunRecord& run) {
            run.user = state.CurrentUser;
            run.startedAt = QDateTime(QDate(2024, 5, 1), QTime(19, 0)).addDays(i);
            run.seconds = 30;
            run.hits = 40 + int(i);
            run.misses = 3;
            run.score = 37 + int(i);
        });
        state.TotalHits = 100;
        state.TotalUses = 4;
        state.FirstKey = 26;
        state.LastKey = 37;
        state.JapaneseItems = {{QStringLiteral("学校"), QStringLiteral("がっこう")}};
        ProgramWindows::registerAll(flow, services, historyEraser);
    }
    ~Program()
    {
        delete own.data();
        flow.deleteOpenWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window the flow shows for an id.
    QWidget* shownBy(WindowId id)
    {
        flow.show(id);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !window->inherits("QMenu") && window != own)
                return window;
        }
        return nullptr;
    }

    StoredHistoryEraser historyEraser{history};
    QPointer<QWidget> own; // a window the row made itself
};

using MakeWindow = std::function<QWidget*(Program&)>;

MakeWindow byFlow(WindowId id)
{
    return [id](Program& p) { return p.shownBy(id); };
}

MakeWindow made(std::function<QWidget*(Program&)> make)
{
    return [make](Program& p) {
        p.own = make(p);
        TestSupport::showActive(*p.own);
        return p.own.data();
    };
}

const std::set<QAccessible::Role> kInteractive{
    QAccessible::PushButton,     QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::EditableText,
    QAccessible::ComboBox,       QAccessible::SpinBox,  QAccessible::List,        QAccessible::Table,
    QAccessible::Tree,           QAccessible::Slider,   QAccessible::PageTabList, QAccessible::ButtonMenu,
    QAccessible::ButtonDropDown, QAccessible::Chart,    QAccessible::Graphic,
};

// Roles whose value the toolkit gives as their name: a list's or a picture's.
const std::set<QAccessible::Role> kNamedAsValue{QAccessible::List, QAccessible::Table, QAccessible::Tree,
                                                QAccessible::Graphic, QAccessible::Chart};

QString describe(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    return QStringLiteral("%1 \"%2\" (role %3)")
        .arg(object ? object->objectName() + u' ' + QLatin1String(object->metaObject()->className())
                    : QStringLiteral("(no object)"))
        .arg(node->text(QAccessible::Name))
        .arg(int(node->role()));
}

// The caption a control's label gives it (its buddy), as a screen reader on Linux reads it.
QString labelledBy(QAccessibleInterface* node)
{
    QStringList labels;
    for (const auto& [label, relation] : node->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name).trimmed());
    return labels.join(u' ');
}

// Every fault of the tree under node: controls without a name, or named by their value.
void collectFaults(QAccessibleInterface* node, QStringList* faults, int depth = 0)
{
    if (!node || depth > 40)
        return;
    const QAccessible::State state = node->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = node->role();
    // A control one can use: by its role, or anything else the focus stops at.
    const bool interactive = kInteractive.count(role) || (state.focusable && role != QAccessible::StaticText);
    if (interactive && !state.disabled) {
        QString name = node->text(QAccessible::Name).trimmed();
        const QString value = node->text(QAccessible::Value).trimmed();
        // On Linux the toolkit names a drop-down list by its text and gives its caption as the
        // label it is labelled by.
        if (role == QAccessible::ComboBox)
            name = labelledBy(node);
        if (name.isEmpty())
            faults->append(QStringLiteral("no name: ") + describe(node));
        else if (!value.isEmpty() && name == value && !kNamedAsValue.count(role))
            faults->append(QStringLiteral("named by its value: ") + describe(node));
    }
    // The items of a list or table are its content, named by their text.
    if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree)
        return;
    for (int child = 0; child < node->childCount(); ++child)
        collectFaults(node->child(child), faults, depth + 1);
}

// The access keys of a window: the letter after a single '&' in the texts of its buttons, group
// boxes, tabs and the labels that lead to a control.
std::map<QChar, QStringList> accessKeys(QWidget* window)
{
    static const QRegularExpression kMnemonic(QStringLiteral("(?<!&)&([^&\\s])"));
    std::map<QChar, QStringList> keys;
    const auto add = [&](const QString& text, const QString& where) {
        QString plain = text;
        plain.replace(QStringLiteral("&&"), QString());
        const QRegularExpressionMatch match = kMnemonic.match(plain);
        if (match.hasMatch())
            keys[match.captured(1).at(0).toUpper()].append(where);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text(), button->objectName() + u' ' + button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            add(label->text(), label->objectName() + u' ' + label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title(), group->objectName() + u' ' + group->title());
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(tabs->tabText(tab), tabs->objectName() + u' ' + tabs->tabText(tab));
        }
    }
    return keys;
}

} // namespace

class tst_AccessibleWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWindowIsNamedAndStructured_data();
    void everyWindowIsNamedAndStructured();
    void editorErrorsAreAlerts();
    void scoreTableIsATable_data();
    void scoreTableIsATable();
};

void tst_AccessibleWindows::initTestCase()
{
    AccessibleRoles::install();
}

void tst_AccessibleWindows::everyWindowIsNamedAndStructured_data()
{
    QTest::addColumn<MakeWindow>("make");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("objectName");
    const int dialog = QAccessible::Dialog;
    const int window = QAccessible::Window;
    QTest::newRow("タイトル") << made([](Program& p) { return new Ttitle(p.services, p.state.AppDir); })
                              << window << QStringLiteral("Ttitle");
    QTest::newRow("バージョン情報") << made([](Program& p) { return new Tabout(p.state.AppDir); }) << dialog
                                    << QStringLiteral("Tabout");
    for (const bool searching : {false, true}) {
        QTest::newRow(searching ? "ヘルプ（キーワード）" : "ヘルプ")
            << made([searching](Program& p) -> QWidget* {
                   const QString folder = p.state.AppDir + QStringLiteral("help/");
                   std::optional<HelpIndex> index = HelpIndex::load(folder + QStringLiteral("KBR.HLP"));
                   if (!index)
                       return nullptr;
                   auto* help = new HelpViewer(std::move(*index), folder, p.boxes);
                   if (searching)
                       help->showKeywordSearch();
                   else
                       help->showContents();
                   return help;
               })
            << window << QStringLiteral("HelpViewer");
    }
    QTest::newRow("ユーザー選択") << byFlow(WindowId::UserSelection) << dialog << QStringLiteral("UserSel");
    QTest::newRow("ユーザー登録") << byFlow(WindowId::Registration) << dialog << QStringLiteral("Tset");
    QTest::newRow("練習メニュー") << byFlow(WindowId::PracticeMenu) << dialog << QStringLiteral("Tmenu1");
    QTest::newRow("ポジション練習の設定")
        << byFlow(WindowId::PositionSetup) << dialog << QStringLiteral("Tpoji");
    QTest::newRow("ポジション練習") << byFlow(WindowId::PositionRun) << window << QStringLiteral("Tmain");
    QTest::newRow("単語練習の設定") << byFlow(WindowId::WordSetup) << dialog << QStringLiteral("Ttango");
    QTest::newRow("単語練習") << byFlow(WindowId::WordRun) << window << QStringLiteral("Tmain2");
    QTest::newRow("日本語入力練習の設定")
        << byFlow(WindowId::JapaneseSetup) << dialog << QStringLiteral("Tnihongo");
    QTest::newRow("日本語入力練習") << byFlow(WindowId::JapaneseRun) << window << QStringLiteral("Tmain3");
    QTest::newRow("成績表示") << byFlow(WindowId::ScoreSelection) << dialog << QStringLiteral("Tsmode");
    QTest::newRow("成績表") << made([](Program& p) { return new Tscore(p.services); }) << dialog
                            << QStringLiteral("Tscore");
    QTest::newRow("登録単語の編集") << byFlow(WindowId::WordEditor) << window << QStringLiteral("WordEditor");
    QTest::newRow("日本語の一覧の編集")
        << byFlow(WindowId::JapaneseEditor) << window << QStringLiteral("JapaneseEditor");
    QTest::newRow("環境設定") << byFlow(WindowId::Options) << dialog << QStringLiteral("OptionsDialog");
    QTest::newRow("成績印刷") << byFlow(WindowId::Report) << window << QStringLiteral("Treport");
    QTest::newRow("クラス成績") << byFlow(WindowId::ClassView) << window << QStringLiteral("Tclass");
    QTest::newRow("課題") << byFlow(WindowId::Assignments) << dialog << QStringLiteral("Tassignments");
    QTest::newRow("課題の設定") << made([](Program&) {
        return new AssignmentDialog(Assignment(), {QStringLiteral("10級"), QStringLiteral("9級")});
    }) << dialog << QStringLiteral("AssignmentDialog");
}

void tst_AccessibleWindows::everyWindowIsNamedAndStructured()
{
    QFETCH(MakeWindow, make);
    QFETCH(int, role);
    QFETCH(QString, objectName);
    Program p;
    QWidget* window = make(p);
    QVERIFY2(window, "the window was not made");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->objectName(), objectName);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
    QVERIFY(tree);
    QCOMPARE(int(tree->role()), role);
    QVERIFY2(!tree->text(QAccessible::Name).isEmpty(), "the window has no name");

    QStringList faults;
    collectFaults(tree, &faults);
    // The pages of every tab, each shown in turn.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int page = 1; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            collectFaults(QAccessible::queryAccessibleInterface(tabs->currentWidget()), &faults);
        }
    }
    for (const auto& [key, where] : accessKeys(window)) {
        if (where.size() > 1)
            faults.append(QStringLiteral("access key %1 more than once: %2")
                              .arg(key)
                              .arg(where.join(QStringLiteral(", "))));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_AccessibleWindows::editorErrorsAreAlerts()
{
    Program p;
    QWidget* editor = p.shownBy(WindowId::JapaneseEditor);
    QVERIFY(editor);
    auto* add = editor->findChild<QAbstractButton*>(QStringLiteral("Add"));
    QVERIFY(add);
    // Nothing written: the entry is refused, and the note that says why is an alert with its text.
    add->click();
    QAccessibleInterface* note =
        QAccessible::queryAccessibleInterface(editor->findChild<QLabel*>(QStringLiteral("Note")));
    QVERIFY(note);
    QCOMPARE(note->role(), QAccessible::AlertMessage);
    QVERIFY2(note->text(QAccessible::Name).contains(QStringLiteral("空です")),
             qPrintable(note->text(QAccessible::Name)));
}

void tst_AccessibleWindows::scoreTableIsATable_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("rowHeadings");
    // "row heading, column heading, text" of the cells from the first of the rows given on, row by
    // row; the courses not practised hold the new user's zeros.
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("position, 30 seconds: eight courses, the ninth row unread")
        << 1 << QStringLiteral("ポジション練習３０秒")
        << QStringList{QStringLiteral("ホームポジション"), QStringLiteral("上一段"),
                       QStringLiteral("下一段"),           QStringLiteral("全段"),
                       QStringLiteral("最上段"),           QStringLiteral("ホーム＋上一段"),
                       QStringLiteral("ホーム＋下一段"),   QStringLiteral("ホーム＋上一段＋下一段")}
        << 0
        << QStringList{QStringLiteral("ホームポジション, ヒット, 007"),
                       QStringLiteral("ホームポジション, ミス, 2"),
                       QStringLiteral("ホームポジション, スコア, 5"),
                       QStringLiteral("ホームポジション, 更新日時, 96/04/30 12:34,56"),
                       QStringLiteral("上一段, ヒット, 0"),
                       QStringLiteral("上一段, ミス, 0"),
                       QStringLiteral("上一段, スコア, 0"),
                       QStringLiteral("上一段, 更新日時, 00/00/00 00:00:00"),
                       QStringLiteral("下一段, ヒット, 245"),
                       QStringLiteral("下一段, ミス, 1"),
                       QStringLiteral("下一段, スコア, 244"),
                       QStringLiteral("下一段, 更新日時, 96/05/02 08:00")};
    QTest::newRow("word, one minute: nine courses")
        << 4 << QStringLiteral("単語練習１分") << QStringList{} << 8
        << QStringList{QStringLiteral("登録単語, ヒット, 120"), QStringLiteral("登録単語, ミス, 3"),
                       QStringLiteral("登録単語, スコア, 117"),
                       QStringLiteral("登録単語, 更新日時, 96/05/01 12:34:56")};
    QTest::newRow("no table chosen") << 0 << QStringLiteral("成績表") << QStringList{} << 0 << QStringList{};
}

// The score window's best results reach a screen reader as one table, not as loose labels: its
// rows are the courses, its columns the figures' captions, and every cell is read with both.
void tst_AccessibleWindows::scoreTableIsATable()
{
    QFETCH(int, view);
    QFETCH(QString, name);
    QFETCH(QStringList, rowHeadings);
    QFETCH(int, firstRow);
    QFETCH(QStringList, readings);
    Program p;
    const QString user = p.state.CurrentUser;
    p.settings.WriteSetting(QStringLiteral("SCORE30:") + user, QStringLiteral("1REC"),
                            QStringLiteral("007,2,5,96/04/30,12:34,56"));
    p.settings.WriteSetting(QStringLiteral("SCORE30:") + user, QStringLiteral("3REC"),
                            QStringLiteral("245,1,244,96/05/02,08:00"));
    p.settings.WriteSetting(QStringLiteral("TANGO60:") + user, QStringLiteral("9TAN"),
                            QStringLiteral("120,3,117,96/05/01,12:34:56"));
    p.state.ScoreView = static_cast<int16_t>(view);
    QWidget* window = made([](Program& program) { return new Tscore(program.services); })(p);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The table among the window's children, and no label of it loose beside it.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
    QAccessibleInterface* table = nullptr;
    QStringList loose;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* child = tree->child(i);
        if (child->role() == QAccessible::Table)
            table = child;
        else if (child->role() == QAccessible::StaticText)
            loose.append(child->text(QAccessible::Name));
    }
    QVERIFY(table);
    for (const QString& text : {QStringLiteral("ヒット"), QStringLiteral("更新日時"),
                                QStringLiteral("ホームポジション"), QStringLiteral("007 ")})
        QVERIFY2(!loose.contains(text), qPrintable(loose.join(u',')));

    QCOMPARE(table->text(QAccessible::Name), name);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    const int rows = cells->rowCount();
    QCOMPARE(rows, view == 0 ? 0 : view <= 2 ? 8 : 9);
    QCOMPARE(cells->columnCount(), 4);
    QCOMPARE(cells->caption() ? cells->caption()->text(QAccessible::Name) : QString(),
             view == 0 ? QString() : name);
    QStringList columnHeadings;
    for (int column = 0; column < cells->columnCount(); ++column)
        columnHeadings.append(cells->columnDescription(column));
    QCOMPARE(columnHeadings, (QStringList{QStringLiteral("ヒット"), QStringLiteral("ミス"),
                                          QStringLiteral("スコア"), QStringLiteral("更新日時")}));

    QStringList rowNames;
    QStringList read;
    for (int row = 0; row < rows; ++row) {
        rowNames.append(cells->rowDescription(row));
        for (int column = 0; column < cells->columnCount(); ++column) {
            QAccessibleInterface* cell = cells->cellAt(row, column);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->parent(), table);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), row);
            QCOMPARE(place->columnIndex(), column);
            const QList<QAccessibleInterface*> rowHeaders = place->rowHeaderCells();
            const QList<QAccessibleInterface*> columnHeaders = place->columnHeaderCells();
            QCOMPARE(rowHeaders.size(), 1);
            QCOMPARE(columnHeaders.size(), 1);
            QCOMPARE(rowHeaders.first()->role(), QAccessible::RowHeader);
            QCOMPARE(columnHeaders.first()->role(), QAccessible::ColumnHeader);
            read.append(rowHeaders.first()->text(QAccessible::Name) + QStringLiteral(", ") +
                        columnHeaders.first()->text(QAccessible::Name) + QStringLiteral(", ") +
                        cell->text(QAccessible::Name));
        }
    }
    if (!rowHeadings.isEmpty())
        QCOMPARE(rowNames, rowHeadings);
    QCOMPARE(read.mid(4 * firstRow, readings.size()), readings);

    // A reader walks the children: headings first, then each row's heading and cells, each child
    // found again at its own index.
    QCOMPARE(table->childCount(), 4 * (rows + 1) + rows);
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        QVERIFY(child);
        QCOMPARE(child->parent(), table);
        QCOMPARE(table->indexOfChild(child), i);
    }
    if (rows > 0) {
        QCOMPARE(table->child(4), cells->cellAt(0, 0)->tableCellInterface()->rowHeaderCells().first());
        QCOMPARE(table->child(5), cells->cellAt(0, 0));
        // A cell is where its labels are drawn, the date and time together.
        const auto onScreen = [window](const char* label) {
            const auto* widget = window->findChild<QLabel*>(QLatin1String(label));
            return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
        };
        QCOMPARE(cells->cellAt(0, 0)->rect(), onScreen("HIT(0)"));
        QCOMPARE(cells->cellAt(0, 3)->rect(), onScreen("DAT(0)") | onScreen("TIM(0)"));
        QCOMPARE(table->childAt(onScreen("SCORE(0)").center().x(), onScreen("SCORE(0)").center().y()),
                 cells->cellAt(0, 2));
    }
}

QTEST_MAIN(tst_AccessibleWindows)
#include "tst_AccessibleWindows.moc"
