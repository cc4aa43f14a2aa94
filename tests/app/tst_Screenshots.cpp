// Opens every window of the program in turn. Under ctest it checks that each one opens at a
// fixed size with every control inside its client area, and that its texts stay readable on
// dark and high-contrast desktop schemes; run by ./scripts/screenshots with
// KIBARIN_SCREENSHOTS_DIR set, it also saves a picture of each window there.
//
// To add a window, add one line to shots() below:
//     {"Tpoji", [](Gallery& g) -> QWidget* { return new Tpoji(g.services); }},
// Windows that need users, records or a run under way get them from the Gallery helpers.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HelpIndex.h"
#include "app/HelpViewer.h"
#include "look/JapaneseFont.h"
#include "app/Tabout.h"
#include "assignments/Tassignments.h"
#include "app/Tmenu1.h"
#include "app/Ttitle.h"
#include "classview/Tclass.h"
#include "coach/Tmain4.h"
#include "japanese/JapaneseEditor.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JapaneseSetup.h"
#include "japanese/GuideLines.h"
#include "japanese/Tmain3.h"
#include "japanese/Tnihongo.h"
#include "options/HistoryEraser.h"
#include "options/OptionsDialog.h"
#include "position/Tmain.h"
#include "position/Tpoji.h"
#include "practice/KeyboardModel.h"
#include "report/Treport.h"
#include "scores/Tscore.h"
#include "scores/Tsmode.h"
#include "settings/SettingsStore.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "users/Tset.h"
#include "users/UserRegistry.h"
#include "users/UserSel.h"
#include "word/Tmain2.h"
#include "word/Ttango.h"
#include "word/WordEditor.h"
#include "word/WordLists.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

// One user's stored results, as the settings file keeps them.
struct SampleUser
{
    QString name;
    int32_t totalHits;
    int32_t totalUses;
    // Record lines by section prefix ("SCORE30:" ...) and course; courses left out stay unplayed.
    QList<std::tuple<QString, int, QString>> records;
};

// A program folder of its own (the built one's files linked in, no settings or user file yet)
// and the services every window is given, with doubles for the boxes and the navigation.
struct Gallery : ServicesFixture
{
    // Registers the users as the registration dialog does, then stores their results; the last
    // one stays signed in with the totals that sign-in loads.
    void registerUsers(const QList<SampleUser>& users)
    {
        useFolder();
        UserRegistry registry(state, settings);
        for (const SampleUser& user : users) {
            state.CurrentUser = user.name;
            registry.SeedUserRecords();
            registry.AppendUserName(user.name);
            QList<SettingWrite> writes{
                {user.name, QStringLiteral("TOTAL_HIT"), QString::number(user.totalHits)},
                {user.name, QStringLiteral("TOTAL_USE"), QString::number(user.totalUses)}};
            for (const auto& [prefix, course, line] : user.records) {
                const QString suffix =
                    prefix.startsWith(QLatin1String("SCORE")) ? QStringLiteral("REC") : QStringLiteral("TAN");
                writes.append({prefix + user.name, QString::number(course + 1) + suffix, line});
            }
            settings.WriteSettings(writes);
        }
        registry.LoadTotals();
    }

    // The options dialog as the program shows it, with a history to erase.
    struct KeptHistory final : HistoryEraser
    {
        EraseResult eraseUser(const QString&) override { return EraseResult::Erased; }
    } history;
};

struct Shot
{
    QString name;
    std::function<QWidget*(Gallery&)> make;
    // What to do once the window is shown (type into it, open a menu), giving what to take the
    // picture of: the window itself when empty.
    std::function<QWidget*(QWidget*)> subject = {};
};

namespace {

const QString kYamada = QStringLiteral("山田太郎");

// A learner some weeks in: the home row and the upper row are good, the lower row is still slow,
// the whole keyboard not tried for a minute yet.
SampleUser yamada()
{
    return {kYamada,
            18342,
            57,
            {
                {QStringLiteral("SCORE30:"), 0, QStringLiteral("68,2,66,24/05/12,19:42:07")},
                {QStringLiteral("SCORE30:"), 1, QStringLiteral("54,4,50,24/05/14,20:03:51")},
                {QStringLiteral("SCORE30:"), 2, QStringLiteral("37,6,31,24/05/15,21:17:30")},
                {QStringLiteral("SCORE30:"), 3, QStringLiteral("41,5,36,24/05/20,07:55:12")},
                {QStringLiteral("SCORE30:"), 5, QStringLiteral("59,3,56,24/05/18,19:08:44")},
                {QStringLiteral("SCORE30:"), 6, QStringLiteral("46,7,39,24/05/19,22:31:09")},
                {QStringLiteral("SCORE60:"), 0, QStringLiteral("131,4,127,24/05/16,19:50:26")},
                {QStringLiteral("SCORE60:"), 1, QStringLiteral("102,9,93,24/05/17,20:12:03")},
                {QStringLiteral("SCORE60:"), 5, QStringLiteral("118,6,112,24/05/21,06:48:57")},
                {QStringLiteral("TANGO30:"), 0, QStringLiteral("92,3,89,24/05/22,19:14:38")},
                {QStringLiteral("TANGO30:"), 1, QStringLiteral("85,5,80,24/05/23,20:40:11")},
                {QStringLiteral("TANGO30:"), 2, QStringLiteral("77,8,69,24/05/23,20:47:29")},
                {QStringLiteral("TANGO30:"), 7, QStringLiteral("64,6,58,24/05/25,10:02:45")},
                {QStringLiteral("TANGO30:"), 8, QStringLiteral("70,2,68,24/05/26,09:31:18")},
                {QStringLiteral("TANGO60:"), 0, QStringLiteral("187,6,181,24/05/24,19:26:52")},
                {QStringLiteral("TANGO60:"), 3, QStringLiteral("143,11,132,24/05/27,21:05:33")},
            }};
}

// The names the sign-in list shows; Yamada is signed in last.
QList<SampleUser> sampleUsers()
{
    return {{QStringLiteral("suzuki"), 4210, 12, {}},
            {QStringLiteral("佐藤花子"), 9876, 31, {}},
            {QStringLiteral("Tanaka Ken"), 150, 1, {}},
            yamada()};
}

QWidget* scoreTable(Gallery& g, int16_t view)
{
    g.registerUsers(sampleUsers());
    g.state.ScoreView = view;
    return new Tscore(g.services);
}

// The table was read back for the Japanese name, the records in their rows.
QWidget* tableOfYamada(QWidget* window)
{
    const bool filled = window->findChild<QLabel*>(QStringLiteral("Label2"))->text() == kYamada &&
                        window->findChild<QLabel*>(QStringLiteral("HIT(0)"))->text() != QLatin1String("0 ");
    return filled ? window : nullptr;
}

// Selects a course and the one-minute mode, as the user would before pressing OK.
QWidget* chooseCourse(QWidget* dialog, int row)
{
    dialog->findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(row);
    dialog->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(1);
    return dialog;
}

QString shownText(const QWidget* window, const char* label)
{
    return window->findChild<QLabel*>(QLatin1String(label))->text();
}

// The character the position window asks for, as typed (the yen key types a backslash).
QChar positionTarget(const QWidget* window)
{
    const QString shown = shownText(window, "Label1");
    return shown == QString(QChar(0x00A5)) ? QLatin1Char('\\') : shown.at(0);
}

void typeInto(QWidget* window, QChar character)
{
    QTest::keyClick(window, character.toLatin1());
}

// The run under way, or no picture at all: the counters show both hits and misses.
QWidget* countedBoth(QWidget* window)
{
    const bool counted = shownText(window, "Label4") != QLatin1String("0") &&
                         shownText(window, "Label5") != QLatin1String("0");
    return counted ? window : nullptr;
}

// Some hits and a few misses, the next key lit.
QWidget* typePositionRun(QWidget* window)
{
    for (int key = 0; key < 23; ++key)
        typeInto(window, key % 6 == 5 ? QLatin1Char('@') : positionTarget(window));
    return countedBoth(window);
}

// A few words typed, one miss, and the word on screen half typed, so the typed part shows in
// green under it.
QWidget* typeWordRun(QWidget* window)
{
    for (int word = 0; word < 3; ++word) {
        for (const QChar character : shownText(window, "Label1"))
            typeInto(window, character);
    }
    typeInto(window, QLatin1Char('@'));
    // Part of a word of three letters or more, so the word is not finished by it.
    for (int skipped = 0; shownText(window, "Label1").size() < 3 && skipped < 50; ++skipped) {
        for (const QChar character : shownText(window, "Label1"))
            typeInto(window, character);
    }
    const QString word = shownText(window, "Label1");
    for (const QChar character : word.left(word.size() / 2))
        typeInto(window, character);
    return shownText(window, "Label13").isEmpty() ? nullptr : countedBoth(window);
}

// The Japanese drill run with a few items typed and the one on screen half typed, so that the
// typed part shows in green under the guide; one miss.
QWidget* typeJapaneseRun(QWidget* window)
{
    auto* run = qobject_cast<Tmain3*>(window);
    const auto typeNext = [&] {
        const std::optional<KeyStroke> stroke = run->engine().nextStroke();
        const std::optional<QChar> key = stroke ? KeyboardModel::KeyCharacter(stroke->key) : std::nullopt;
        if (!key)
            return false;
        QTest::keyClick(window, KeyboardModel::AsciiLower(*key).toLatin1(),
                        stroke->shift ? Qt::ShiftModifier : Qt::NoModifier);
        return true;
    };
    for (int key = 0; key < 40; ++key) {
        if (!typeNext())
            break;
    }
    // The items come in another order each run: the key may be the one asked for next, or the
    // voicing mark of the kana typed before it, and then it is no miss. The next key is typed and
    // the miss tried again.
    for (int tries = 0; tries < 20; ++tries) {
        typeInto(window, QLatin1Char('@'));
        if (shownText(window, "Label5") != QLatin1String("0") || !typeNext())
            break;
    }
    for (int key = 0; key < 200 && run->guideLines().typed() < 4; ++key) {
        if (!typeNext())
            break;
    }
    return run->guideLines().typed() == 0 ? nullptr : countedBoth(window);
}

QWidget* japaneseRun(Gallery& g, int inputWay)
{
    g.registerUsers(sampleUsers());
    JapaneseSetup setup(g.state, g.boxes);
    if (setup.Start(QStringLiteral("言葉（小学１・２年）"), inputWay, QStringLiteral("３０秒モード")) !=
        JapaneseSetupOutcome::Confirmed)
        return nullptr;
    return new Tmain3(g.services);
}

// Yamada's last weeks in the practice history: the home row at 30 seconds getting better run
// by run, with the lower row's keys (and the little fingers) missed most and slowest, and two
// levels passed.
void keepYamadasHistory(Gallery& g)
{
    g.state.DataDir = g.folder();
    g.services.history.recordAll(64, [](qint64 i, RunRecord& run) {
        run.user = kYamada;
        run.course = i % 4 == 3 ? 2 : 0;
        run.startedAt = QDateTime(QDate(2024, 4, 20), QTime(19, 0)).addSecs(i * 86400 / 3 + (i % 5) * 600);
        run.seconds = 30;
        const int wobble = int((i * 37) % 11) - 5;
        run.hits = int(34 + i / 2 + wobble);
        run.misses = int(7 - i / 12 + (i % 3));
        // Two one-minute tests of the home row, each passing a level.
        if (i == 8 || i == 40) {
            run.course = 0;
            run.timeMode = int(TimeModeValue::Minute);
            run.seconds = 60;
            run.hits = i == 8 ? 44 : 104;
            run.misses = i == 8 ? 6 : 5;
            run.level = i == 8 ? QStringLiteral("10級") : QStringLiteral("9級");
        }
        run.score = run.hits - run.misses;
        const QString keys = run.course == 0 ? QStringLiteral("ASDFGHJKL;:]") : QStringLiteral("ZXCVBNM,./");
        for (int n = 0; n < run.hits + run.misses; ++n) {
            const QChar key = keys[(n * 7 + int(i)) % keys.size()];
            const bool weak = key == u'Z' || key == u'/' || key == u';' || key == u'B' || key == u'.';
            run.keys.count(*KeyboardModel::KeyIndexOf(key), (n + int(i)) % (weak ? 4 : 19) == 0);
        }
        // Every hit timed: the weak keys slow, all of them getting quicker run by run.
        for (int k = 1; k <= KeyTally::kKeys; ++k) {
            const auto index = size_t(k);
            const bool weak = run.keys.misses[index] * 5 > run.keys.targets[index];
            run.keys.timedHits[index] = run.keys.targets[index];
            run.keys.hitMs[index] = run.keys.targets[index] * ((weak ? 950 : 520) - int(i) * (weak ? 6 : 3));
        }
    });
}

QWidget* report(Gallery& g)
{
    g.registerUsers(sampleUsers());
    keepYamadasHistory(g);
    return new Treport(g.services);
}

// The report on one of its views, for the user it opened on.
std::function<QWidget*(QWidget*)> reportView(int tab)
{
    return [tab](QWidget* window) -> QWidget* {
        window->findChild<QTabWidget*>(QStringLiteral("Views"))->setCurrentIndex(tab);
        return static_cast<Treport*>(window)->user() == kYamada ? window : nullptr;
    };
}

// The report's tables scrolled down to the levels, for the user it opened on.
QWidget* reportLevels(QWidget* window)
{
    if (!window)
        return nullptr;
    // The levels and the certificate's row are the last on the page, once it is laid out.
    QTest::qWait(50);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("TablesScroll"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const bool passed = window->findChild<QComboBox*>(QStringLiteral("CertificateLevel"))->count() > 0;
    return static_cast<Treport*>(window)->user() == kYamada && passed ? window : nullptr;
}

// The certificate of Yamada's level as the report saves it, its PDF page drawn by pdftoppm at
// 72 dots per inch (a point a pixel); none when the PDF could not be made or drawn.
QWidget* certificate(Gallery& g)
{
    g.registerUsers(sampleUsers());
    keepYamadasHistory(g);
    const QString pdf = g.folder() + QStringLiteral("certificate.pdf");
    if (!Treport(g.services).saveCertificateTo(pdf))
        return nullptr;
    const QString page = g.folder() + QStringLiteral("certificate");
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                           QStringLiteral("-singlefile"), pdf, page}) != 0) {
        qWarning("pdftoppm (poppler-utils, installed by scripts/setup) could not draw the certificate");
        return nullptr;
    }
    const QPixmap picture(page + QStringLiteral(".png"));
    if (picture.isNull())
        return nullptr;
    auto* shown = new QLabel;
    shown->setWindowTitle(QStringLiteral("認定証"));
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return shown;
}

// The weak-key drill of the position and word keys on Yamada's history.
QWidget* weakKeyDrill(Gallery& g)
{
    g.registerUsers(sampleUsers());
    keepYamadasHistory(g);
    g.state.CourseNo = 0;
    g.state.TimeMode = TimeModeValue::Seconds30;
    return new Tmain4(g.services);
}

// Some keys typed and two misses, the keys aimed at marked and named.
QWidget* typeWeakKeyRun(QWidget* window)
{
    auto* run = qobject_cast<Tmain4*>(window);
    for (int key = 0; key < 26; ++key) {
        const std::optional<QChar> target = KeyboardModel::KeyCharacter(run->engine().targetKeyIndex());
        if (!target)
            return nullptr;
        const QChar wrong = *target == u'A' ? u'S' : u'A';
        typeInto(window, key % 11 == 7 ? wrong : *target);
    }
    const bool aimed =
        !run->markedKeys().empty() &&
        shownText(window, "Label16").startsWith(QStringLiteral("いま重点的に練習しているキー: "));
    return aimed ? countedBoth(window) : nullptr;
}

// Yamada's assignments this fortnight: so many runs of the home row, a score on the lower row and
// the next level, none of them done yet.
QWidget* assignments(Gallery& g)
{
    g.registerUsers(sampleUsers());
    keepYamadasHistory(g);
    g.clock.moment = QDateTime(QDate(2024, 5, 11), QTime(20, 0));
    Assignment runs;
    runs.title = QStringLiteral("ホームポジションを20回");
    runs.course = 0;
    runs.timeMode = int(TimeModeValue::Seconds30);
    runs.goal = AssignmentGoal::Runs;
    runs.target = 20;
    runs.firstDay = QDate(2024, 5, 6);
    runs.lastDay = QDate(2024, 5, 19);
    Assignment score = runs;
    score.title = QStringLiteral("下一段でスコア70");
    score.course = 2;
    score.goal = AssignmentGoal::Score;
    score.target = 70;
    Assignment level = runs;
    level.title = QStringLiteral("8級に合格");
    level.course = 5;
    level.timeMode = int(TimeModeValue::Minute);
    level.goal = AssignmentGoal::Level;
    level.level = QStringLiteral("8級");
    level.lastDay = QDate(2024, 5, 31);
    for (Assignment* assignment : {&runs, &score, &level}) {
        if (!g.services.history.saveAssignment(*assignment))
            return nullptr;
    }
    return new Tassignments(g.services);
}

// The three assignments read back.
QWidget* assignmentsInProgress(QWidget* window)
{
    const auto& shown = static_cast<Tassignments*>(window)->shown();
    return shown.size() == 3 ? window : nullptr;
}

// The Japanese drill right after a miss: some keys typed, then a wrong one.
QWidget* missJapaneseRun(QWidget* window)
{
    auto* run = qobject_cast<Tmain3*>(window);
    const auto typeNext = [&] {
        const std::optional<KeyStroke> stroke = run->engine().nextStroke();
        const std::optional<QChar> key = stroke ? KeyboardModel::KeyCharacter(stroke->key) : std::nullopt;
        if (!key)
            return false;
        QTest::keyClick(window, KeyboardModel::AsciiLower(*key).toLatin1(),
                        stroke->shift ? Qt::ShiftModifier : Qt::NoModifier);
        return true;
    };
    for (int key = 0; key < 30 || run->guideLines().typed() < 2; ++key) {
        if (key > 200 || !typeNext())
            return nullptr;
    }
    // As above, the key may turn out to be no miss; then the next key is typed and it is tried again.
    for (int tries = 0; tries < 20 && shownText(window, "Label5") == QLatin1String("0"); ++tries) {
        typeInto(window, QLatin1Char('@'));
        if (shownText(window, "Label5") == QLatin1String("0") && !typeNext())
            return nullptr;
    }
    // The wrong key shows in the colour of a miss.
    const int wrong = *KeyboardModel::KeyIndexOf(QLatin1Char('@'));
    const QImage box =
        window->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(wrong - 1))->grab().toImage();
    int red = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x)
            red += qRed(box.pixel(x, y)) > 150 && qGreen(box.pixel(x, y)) < 100 ? 1 : 0;
    }
    return red > 0 ? countedBoth(window) : nullptr;
}

// A class of twelve in its first term, three runs a week of the home row in 30 seconds (and
// some of the lower row), each pupil improving at a pace of their own; the view as it opens on
// the PC's class, once it has read the history.
QWidget* classView(Gallery& g)
{
    g.useFolder();
    g.state.DataDir = g.folder();
    g.state.ClassName = QStringLiteral("1年2組");
    g.clock.moment = QDateTime(QDate(2024, 7, 19), QTime(15, 30));
    const QStringList pupils{QStringLiteral("青木"), QStringLiteral("石井"), QStringLiteral("上田"),
                             QStringLiteral("江藤"), QStringLiteral("岡本"), QStringLiteral("加藤"),
                             QStringLiteral("木村"), QStringLiteral("小林"), QStringLiteral("佐々木"),
                             QStringLiteral("高橋"), QStringLiteral("中村"), QStringLiteral("山口")};
    g.services.history.recordAll(12 * 45, [&pupils](qint64 i, RunRecord& run) {
        const int pupil = int(i % 12);
        const int n = int(i / 12);
        run.user = pupils[pupil];
        run.className = QStringLiteral("1年2組");
        run.course = n % 5 == 4 ? 3 : 0;
        run.startedAt = QDateTime(QDate(2024, 4, 8), QTime(10, 40)).addDays(n * 7 / 3).addSecs(pupil * 95);
        run.seconds = 30;
        const int wobble = int((i * 37) % 9) - 4;
        run.hits = 24 + pupil * 2 + n * (3 + pupil % 4) / 5 + wobble;
        run.misses = std::max(1, 9 - n / 8 - pupil % 3 + int(i % 3));
        run.score = run.hits - run.misses;
        const QString keys = run.course == 0 ? QStringLiteral("ASDFGHJKL;:]") : QStringLiteral("ZXCVBNM,./");
        for (int k = 0; k < run.hits + run.misses; ++k) {
            const QChar key = keys[(k * 7 + int(i)) % keys.size()];
            const bool weak = key == u'B' || key == u'N' || key == u';' || key == u':' || key == u'/';
            run.keys.count(*KeyboardModel::KeyIndexOf(key), (k + int(i)) % (weak ? 3 : 17) == 0);
        }
    });
    return new Tclass(g.services);
}

std::function<QWidget*(QWidget*)> classViewTab(int tab)
{
    return [tab](QWidget* window) -> QWidget* {
        auto* view = static_cast<Tclass*>(window);
        if (!QTest::qWaitFor([view] { return !view->isLoading() && view->figures().runs > 0; }))
            return nullptr;
        view->findChild<QTabWidget*>(QStringLiteral("Views"))->setCurrentIndex(tab);
        return window;
    };
}

QWidget* openMenu(QWidget* window, const QString& name)
{
    auto* menu = window->findChild<QMenu*>(name);
    menu->popup(static_cast<QMainWindow*>(window)->menuBar()->mapToGlobal(QPoint(0, 0)));
    return menu;
}

QList<Shot> shots()
{
    return {
        {QStringLiteral("Ttitle"), [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder()); }},
        {QStringLiteral("Ttitle_M1"),
         [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder()); },
         [](QWidget* w) { return openMenu(w, QStringLiteral("M1")); }},
        {QStringLiteral("Ttitle_M4"),
         [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder()); },
         [](QWidget* w) { return openMenu(w, QStringLiteral("M4")); }},
        {QStringLiteral("Tabout"), [](Gallery& g) -> QWidget* { return new Tabout(g.folder()); }},
        {QStringLiteral("Tmenu1"), [](Gallery& g) -> QWidget* { return new Tmenu1(g.services); }},
        {QStringLiteral("Tset"),
         [](Gallery& g) -> QWidget* {
             g.useFolder();
             auto* window = new Tset(g.services);
             window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(kYamada);
             return window;
         }},
        {QStringLiteral("UserSel"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             auto* window = new UserSel(g.services);
             window->findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(3);
             return window;
         }},
        {QStringLiteral("Tpoji"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             return new Tpoji(g.services);
         },
         [](QWidget* w) { return chooseCourse(w, 0); }},
        {QStringLiteral("Tmain"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             g.state.FirstKey = 26; // the home row
             g.state.LastKey = 37;
             g.state.CourseNo = 0;
             g.state.TimeMode = TimeModeValue::Seconds30;
             return new Tmain(g.services);
         },
         typePositionRun},
        {QStringLiteral("Ttango"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             return new Ttango(g.services);
         },
         [](QWidget* w) { return chooseCourse(w, 2); }},
        {QStringLiteral("Tmain2"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             constexpr int kCList = 2; // the list the setup dialog's picture chooses
             const WordLists::WordListLoad load = WordLists::LoadWordList(g.folder(), kCList, g.state);
             if (load.status != WordLists::WordListStatus::Loaded)
                 return nullptr;
             g.state.FirstKey = 0;
             g.state.LastKey = load.lastIndex;
             g.state.CourseNo = kCList;
             g.state.TimeMode = TimeModeValue::Seconds30;
             return new Tmain2(g.services);
         },
         typeWordRun},
        {QStringLiteral("Tnihongo"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             return new Tnihongo(g.services);
         },
         [](QWidget* w) { return chooseCourse(w, 0); }},
        {QStringLiteral("Tmain3_romaji"), [](Gallery& g) { return japaneseRun(g, 0); }, typeJapaneseRun},
        {QStringLiteral("Tmain3_kana"), [](Gallery& g) { return japaneseRun(g, 1); }, typeJapaneseRun},
        {QStringLiteral("Tmain3_miss"), [](Gallery& g) { return japaneseRun(g, 0); }, missJapaneseRun},
        {QStringLiteral("Tsmode"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             auto* window = new Tsmode(g.services);
             window->findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
             return window;
         }},
        {QStringLiteral("Tscore_1"), [](Gallery& g) { return scoreTable(g, 1); }, tableOfYamada},
        {QStringLiteral("Tscore_2"), [](Gallery& g) { return scoreTable(g, 2); }, tableOfYamada},
        {QStringLiteral("Tscore_3"), [](Gallery& g) { return scoreTable(g, 3); }, tableOfYamada},
        {QStringLiteral("Tscore_4"), [](Gallery& g) { return scoreTable(g, 4); }, tableOfYamada},
        {QStringLiteral("WordEditor"),
         [](Gallery& g) -> QWidget* {
             g.useFolder();
             g.state.DataDir = g.folder();
             auto* editor = new WordEditor(g.services);
             editor->pasteWords(QStringLiteral("shift\nenter\n"));
             // A word the keyboard cannot type, marked, and one being typed.
             editor->apply(editor->words() + QStringList{QStringLiteral("café")},
                           int(editor->words().size()));
             editor->findChild<QLineEdit*>(QStringLiteral("WordEntry"))->setText(QStringLiteral("tab"));
             return editor;
         }},
        {QStringLiteral("JapaneseEditor"),
         [](Gallery& g) -> QWidget* {
             g.useFolder();
             g.state.DataDir = g.folder();
             // A list with one reading that kana input cannot type, marked, and an item being typed.
             TestSupport::writeFile(
                 g.folder() + QStringLiteral("nihongo.txt"),
                 QStringLiteral("自転車\tじてんしゃ\n図書館\tとしょかん\n１年生\t１ねんせい\n").toUtf8());
             auto* editor = new JapaneseEditor(g.services);
             editor->findChild<QLineEdit*>(QStringLiteral("WrittenEntry"))->setText(QStringLiteral("運動会"));
             editor->findChild<QLineEdit*>(QStringLiteral("ReadingEntry"))
                 ->setText(QStringLiteral("うんどうかい"));
             return editor;
         }},
        {QStringLiteral("OptionsDialog"),
         [](Gallery& g) -> QWidget* {
             g.registerUsers(sampleUsers());
             g.state.DataDir = g.folder();
             return new OptionsDialog(g.services, &g.history);
         }},
        {QStringLiteral("Treport_tables"), report, reportView(0)},
        {QStringLiteral("Treport_progress"), report, reportView(1)},
        {QStringLiteral("Treport_levels"), report, [](QWidget* w) { return reportLevels(reportView(0)(w)); }},
        {QStringLiteral("Certificate"), certificate},
        {QStringLiteral("Treport_weakkeys"), report, reportView(2)},
        {QStringLiteral("Tmain4"), weakKeyDrill, typeWeakKeyRun},
        {QStringLiteral("Tassignments"), assignments, assignmentsInProgress},
        {QStringLiteral("Tclass_pupils"), classView, classViewTab(0)},
        {QStringLiteral("Tclass_weeks"), classView, classViewTab(1)},
        {QStringLiteral("HelpViewer"),
         [](Gallery& g) -> QWidget* {
             auto index = HelpIndex::load(g.folder() + QStringLiteral("help/KBR.HLP"));
             auto* viewer =
                 new HelpViewer(std::move(index.value()), g.folder() + QStringLiteral("help/"), g.boxes);
             viewer->showContents();
             return viewer;
         }},
        {QStringLiteral("HelpViewer_search"),
         [](Gallery& g) -> QWidget* {
             auto index = HelpIndex::load(g.folder() + QStringLiteral("help/KBR.HLP"));
             auto* viewer =
                 new HelpViewer(std::move(index.value()), g.folder() + QStringLiteral("help/"), g.boxes);
             viewer->showKeywordSearch();
             return viewer;
         }},
    };
}

// The client area under a caption strip with the window's caption, so the captions can be read
// off the pictures; the strip is drawn here, not by a window manager.
QImage framedPicture(QWidget* window, QWidget* subject)
{
    const QImage client = subject->grab().toImage();
    if (subject != window)
        return client;
    constexpr int kCaption = 22;
    QImage picture(client.width() + 6, client.height() + kCaption + 3, QImage::Format_RGB32);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&picture);
    painter.fillRect(3, 3, client.width(), kCaption - 3, QColor(0x00, 0x00, 0x80));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    // The "[*]" of a window that shows unsaved changes is drawn as the window system draws it.
    QString caption = window->windowTitle();
    caption.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
    painter.drawText(QRect(8, 3, client.width() - 8, kCaption - 3), Qt::AlignVCenter | Qt::AlignLeft,
                     caption);
    painter.drawImage(3, kCaption, client);
    return picture;
}

// A desktop colour scheme: the colours the desktop gives every window that does not fix its own.
struct DesktopScheme
{
    const char* name;
    QColor window, windowText, base, text, button, buttonText;

    QPalette palette() const
    {
        QPalette palette(button, window);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, window);
            palette.setColor(group, QPalette::WindowText, windowText);
            palette.setColor(group, QPalette::Base, base);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::Button, button);
            palette.setColor(group, QPalette::ButtonText, buttonText);
        }
        return palette;
    }
};

const QList<DesktopScheme> kSchemes{
    {"dark",
     {0x2D, 0x2D, 0x2D},
     {0xEE, 0xEE, 0xEE},
     {0x1E, 0x1E, 0x1E},
     {0xEE, 0xEE, 0xEE},
     {0x3A, 0x3A, 0x3A},
     {0xEE, 0xEE, 0xEE}},
    // Dark window frames and buttons around light fields: a caption in the button text colour on
    // the field colour would be light on white.
    {"dark with light fields",
     {0x30, 0x30, 0x38},
     {0xF0, 0xF0, 0xF0},
     {0xFF, 0xFF, 0xFF},
     {0x10, 0x10, 0x10},
     {0x40, 0x40, 0x48},
     {0xF0, 0xF0, 0xF0}},
    {"high contrast",
     {0x00, 0x00, 0x00},
     {0xFF, 0xFF, 0x00},
     {0x00, 0x00, 0x00},
     {0xFF, 0xFF, 0xFF},
     {0x00, 0x00, 0x00},
     {0xFF, 0xFF, 0xFF}},
};

double luminance(const QColor& colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a control's text is drawn in, and the colour behind it: a button's own face, or for
// other controls the nearest widget up to the window that fills its background.
QColor inkOf(const QWidget* control, QPalette::ColorGroup group)
{
    if (qobject_cast<const QPushButton*>(control))
        return control->palette().color(group, QPalette::ButtonText);
    return control->palette().color(group, control->foregroundRole());
}

QColor groundOf(const QWidget* control, QPalette::ColorGroup group)
{
    if (qobject_cast<const QPushButton*>(control))
        return control->palette().color(group, QPalette::Button);
    const QWidget* widget = control;
    while (!widget->autoFillBackground() && !widget->isWindow())
        widget = widget->parentWidget();
    return widget->palette().color(group, widget->backgroundRole());
}

QString textOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

} // namespace

class tst_Screenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window_data();
    void window();
    void readableOnEveryDesktop_data();
    void readableOnEveryDesktop();
    void fixedWindowsKeepTheirFont_data();
    void fixedWindowsKeepTheirFont();

private:
    bool linkProgramFolder(Gallery& gallery) const;

    QString m_appDir;
    QString m_outDir;
};

void tst_Screenshots::initTestCase()
{
    JapaneseFont::install();
    m_appDir = qEnvironmentVariable("KIBARIN_APP_DIR");
    m_outDir = qEnvironmentVariable("KIBARIN_SCREENSHOTS_DIR");
    QVERIFY2(QDir(m_appDir).exists(), "KIBARIN_APP_DIR names the built program folder");
    if (!m_outDir.isEmpty())
        QVERIFY(QDir().mkpath(m_outDir));
}

void tst_Screenshots::window_data()
{
    QTest::addColumn<int>("shot");
    const QList<Shot> all = shots();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

void tst_Screenshots::window()
{
    QFETCH(int, shot);
    const Shot entry = shots().at(shot);
    Gallery gallery;
    QVERIFY(linkProgramFolder(gallery));

    std::unique_ptr<QWidget> window(entry.make(gallery));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The practice windows light the keyboard when they become active, as they do in the program.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("%s did not become active", qPrintable(entry.name));
    // The repaint that follows the first activation lights the keyboard afresh; it comes before
    // anything is typed, as it does for a user.
    QTest::qWait(50);
    QWidget* subject = entry.subject ? entry.subject(window.get()) : window.get();
    QVERIFY2(subject, "the steps before the picture left the window as it should be pictured");
    QVERIFY(QTest::qWaitForWindowExposed(subject));
    QTest::qWait(50);

    // Every control lies inside the client area of its window.
    for (const QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden() || child->x() < 0 || child->y() < 0)
            continue;
        QVERIFY2(window->rect().contains(child->geometry()),
                 qPrintable(entry.name + QLatin1Char(' ') + child->objectName()));
    }
    // Windows that name their place keep a fixed size; the help viewer and the report can be resized.
    if (!qobject_cast<HelpViewer*>(window.get()) && !qobject_cast<Treport*>(window.get()) &&
        !qobject_cast<Tclass*>(window.get()))
        QCOMPARE(window->minimumSize(), window->maximumSize());

    if (!m_outDir.isEmpty())
        QVERIFY(framedPicture(window.get(), subject)
                    .save(m_outDir + QLatin1Char('/') + entry.name + QStringLiteral(".png")));
    if (subject != window.get())
        subject->hide();
}

bool tst_Screenshots::linkProgramFolder(Gallery& gallery) const
{
    const QDir app(m_appDir);
    for (const QFileInfo& file : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = file.fileName();
        if (name == QLatin1String("kibarin.ini") || name == QLatin1String("kbr.dat"))
            continue;
        if (!QFile::link(file.absoluteFilePath(), gallery.folder() + name))
            return false;
    }
    return true;
}

void tst_Screenshots::readableOnEveryDesktop_data()
{
    QTest::addColumn<int>("shot");
    QTest::addColumn<int>("scheme");
    const QList<Shot> all = shots();
    for (int s = 0; s < kSchemes.size(); ++s) {
        for (int i = 0; i < all.size(); ++i) {
            // The title window's only texts are its menus, which take the desktop's colours as they
            // are; the certificate is a picture of a printed page.
            if (all[i].name.startsWith(QLatin1String("Ttitle")) ||
                all[i].name == QLatin1String("Certificate"))
                continue;
            QTest::addRow("%s, %s", qPrintable(all[i].name), kSchemes[s].name) << i << s;
        }
    }
}

void tst_Screenshots::readableOnEveryDesktop()
{
    QFETCH(int, shot);
    QFETCH(int, scheme);
    const QPalette desktop = QApplication::palette();
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });
    QApplication::setPalette(kSchemes[scheme].palette());

    const Shot entry = shots().at(shot);
    Gallery gallery;
    QVERIFY(linkProgramFolder(gallery));
    std::unique_ptr<QWidget> window(entry.make(gallery));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    int checked = 0;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QAbstractButton*>(control))
            continue;
        if (!control->isVisibleTo(window.get()) || !control->isEnabled() ||
            textOf(control).trimmed().isEmpty())
            continue;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ink = inkOf(control, group);
            const QColor ground = groundOf(control, group);
            const double ratio = contrast(ink, ground);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 on %4, %5 : 1")
                                    .arg(control->objectName(), textOf(control), ink.name(), ground.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        ++checked;
    }
    // The pages of a text browser (the help): every run of text in the colour it is drawn in, a
    // link in the link colour, on the page's ground.
    for (const QTextBrowser* browser : window->findChildren<QTextBrowser*>()) {
        if (!browser->isVisibleTo(window.get()))
            continue;
        const QPalette& palette = browser->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ground = palette.color(group, QPalette::Base);
            for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
                for (auto run = block.begin(); !run.atEnd(); ++run) {
                    const QTextFragment fragment = run.fragment();
                    if (!fragment.isValid() || fragment.text().trimmed().isEmpty())
                        continue;
                    const QTextCharFormat format = fragment.charFormat();
                    const QColor ink = format.isAnchor() ? palette.color(group, QPalette::Link)
                                       : format.foreground().style() != Qt::NoBrush
                                           ? format.foreground().color()
                                           : palette.color(group, QPalette::Text);
                    const double ratio = contrast(ink, ground);
                    QVERIFY2(ratio >= 4.5,
                             qPrintable(QStringLiteral("%1 \"%2\": %3 on %4, %5 : 1")
                                            .arg(browser->objectName(), fragment.text().left(20), ink.name(),
                                                 ground.name())
                                            .arg(ratio, 0, 'f', 2)));
                    ++checked;
                }
            }
        }
    }
    QVERIFY2(checked > 0, "the window shows no text to check");
}

void tst_Screenshots::fixedWindowsKeepTheirFont_data()
{
    QTest::addColumn<int>("shot");
    QTest::addColumn<bool>("before");
    const QList<Shot> all = shots();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s, desktop font set before", qPrintable(all[i].name)) << i << true;
        QTest::addRow("%s, desktop font set after", qPrintable(all[i].name)) << i << false;
    }
}

// A desktop's font setting or a colour-scheme tool sets a 12-point application font, before the
// windows are made or once they are shown: no text of a window of a fixed size is cut off.
void tst_Screenshots::fixedWindowsKeepTheirFont()
{
    QFETCH(int, shot);
    QFETCH(bool, before);
    const QFont programFont = QApplication::font();
    const auto restore = qScopeGuard([&programFont] { QApplication::setFont(programFont); });
    const QFont desktopFont(JapaneseFont::kProportionalGothic, 12);

    const Shot entry = shots().at(shot);
    Gallery gallery;
    QVERIFY(linkProgramFolder(gallery));
    if (before)
        QApplication::setFont(desktopFont);
    std::unique_ptr<QWidget> window(entry.make(gallery));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (!before)
        QApplication::setFont(desktopFont);
    // A window laid out by a layout lays itself out again for the new font.
    QTest::qWait(50);
    // Only the windows whose size the program fixes; the others grow with their font.
    if (window->minimumSize() != window->maximumSize() || qobject_cast<HelpViewer*>(window.get()))
        return;

    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window.get()) || label->text().isEmpty() || label->wordWrap() ||
            label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            continue;
        const QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
        const QRect room = label->contentsRect();
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3 x %4 in %5 x %6 (%7 pt)")
                                .arg(label->objectName(), label->text())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())
                                .arg(label->font().pointSizeF())));
    }
}

QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
