#include "Bench.h"
#include "BenchServices.h"
#include "VirtualX.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "japanese/GuideLines.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JapaneseSetup.h"
#include "japanese/JisKeys.h"
#include "japanese/Tmain3.h"
#include "position/Tmain.h"
#include "practice/KeyboardModel.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#ifdef KIBARIN_HAVE_XCB_INPUT
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#endif

// A key as the desktop shows it: from a key press given to the X server (the test extension's fake
// input, as a keyboard would) to the first damage the server reports on the window's drawable (the
// window's own repaint reaching the screen), on a real display (Xvfb, no window manager). It
// includes the server's key event, the toolkit's reading of it, the window's handling, its paint
// and the image put on the screen. Four windows run as processes of their own on one display — the
// position drill, the Japanese drill in ローマ字 and in かな (the sentences list, whose guides are the
// longest) and a bare window with one line edit, the toolkit's floor — and take the keys in
// interleaved rounds, so load hits all alike. Three hits to one miss, as a learner types. Each
// window tells on its standard output which key it asks for next, once it has handled the last,
// and what the last key did: a miss, a plain hit, a hit that brought a new item, or one that made the
// guide jump on; each kind's p50/p90 and its share of the slowest tenth are printed apart.
namespace {

constexpr char kChildArgument[] = "--damage-window";
constexpr int kRounds = 8;
constexpr int kKeysPerRound = 80;
constexpr int kWarmUpKeys = 20; // the first keys of each window (fonts, caches) are not counted
constexpr int kWaitMs = 1000;

// The windows, in the order of each round, with their summary names.
struct Kind
{
    const char* argument;
    const char* line;
};
constexpr Kind kKinds[] = {
    {"position", "tmain_damage"},
    {"romaji", "tmain3_romaji_damage"},
    {"kana", "tmain3_kana_damage"},
    {"lineedit", "lineedit_damage"},
};

// The child's half: the window, and after each key (and at the start) one line naming the next
// key: "code <X key code> <shift 0|1>" or "char <Unicode value>", then what the last key did.
void tell(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

std::string codeLine(uint32_t code, bool shift)
{
    return "code " + std::to_string(code) + (shift ? " 1" : " 0");
}

std::string charLine(QChar character)
{
    return "char " + std::to_string(int(character.unicode()));
}

// Calls after once the window has handled a key's release and repainted.
class AfterRelease : public QObject
{
public:
    explicit AfterRelease(std::function<void()> after) : m_after(std::move(after)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each key reaches the toplevel's window first; the widgets' copies are not counted, nor
        // the release of the Shift that came with a key.
        if (event->type() == QEvent::KeyRelease && watched->isWindowType() &&
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Shift)
            QTimer::singleShot(0, this, [this] { m_after(); });
        return false;
    }

private:
    std::function<void()> m_after;
};

void place(QWidget& window, int index)
{
    window.move(20 + (index % 2) * 1000, 20 + (index / 2) * 820);
    window.show();
    window.activateWindow();
    tell("window " + std::to_string(window.winId()));
}

int runPositionChild(int index)
{
    BenchPractice practice(false);
    AppState& state = practice.state;
    state.FirstKey = 1;
    state.LastKey = 47;
    state.TimeMode = TimeModeValue::Unlimited;
    Tmain window(practice.services);
    place(window, index);
    int keys = 0;
    const auto next = [&] {
        if (++keys % 4 == 0) {
            tell(charLine(QLatin1Char('!')));
            return;
        }
        const QString shown = window.findChild<QLabel*>(QStringLiteral("Label1"))->text();
        // The label shows the key's cap; the key is typed without Shift, as the in-process bench does.
        tell(charLine(shown == QString(QChar(0x00A5)) ? QLatin1Char('\\')
                                                      : KeyboardModel::AsciiLower(shown.at(0))));
    };
    AfterRelease after([&] {
        const bool miss = keys % 4 == 0;
        next();
        std::fputs(miss ? "miss\n" : "plain\n", stdout);
        std::fflush(stdout);
    });
    qApp->installEventFilter(&after);
    next();
    tell("plain");
    return QApplication::exec();
}

int runJapaneseChild(int index, int inputWay)
{
    BenchPractice practice(true);
    AppState& state = practice.state;
    JapaneseSetup setup(state, practice.services.boxes);
    if (setup.Start(QStringLiteral("短い文"), inputWay, QStringLiteral("無制限")) !=
        JapaneseSetupOutcome::Confirmed) {
        std::fprintf(stderr, "damage: the sentences list could not be read from %s\n",
                     qPrintable(state.AppDir));
        return 1;
    }
    std::map<int, uint32_t> codes;
    for (uint32_t code = 8; code < 256; ++code) {
        if (const std::optional<int> key = JisKeys::keyOfScanCode(code))
            codes.emplace(*key, code);
    }
    Tmain3 window(practice.services);
    place(window, index);
    int keys = 0;
    const auto next = [&] {
        const std::optional<KeyStroke> stroke = window.engine().nextStroke();
        if (++keys % 4 == 0 || !stroke || !codes.count(stroke->key)) {
            tell(codeLine(codes[1], true)); // Shift+1 types nothing either way asks
            return;
        }
        tell(codeLine(codes[stroke->key], stroke->shift));
    };
    // What the last key did: a new item is new written or reading text; a jump, the guide's first
    // character in sight moved on the same guide.
    const auto* written = window.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* reading = window.findChild<QLabel*>(QStringLiteral("Label14"));
    QString lastItem;
    QString lastGuide;
    qsizetype lastFirst = 0;
    const auto kindOfLast = [&](bool miss) {
        const QString item = written->text() + QChar(u'\n') + reading->text();
        const QString& guide = window.guideLines().guide();
        const qsizetype first = guide.size() - window.guideLines().shownGuide().size();
        const char* kind = miss ? "miss" : "plain";
        if (item != lastItem)
            kind = "item";
        else if (guide == lastGuide && first != lastFirst)
            kind = "jump";
        lastItem = item;
        lastGuide = guide;
        lastFirst = first;
        return kind;
    };
    AfterRelease after([&] {
        const bool miss = keys % 4 == 0;
        next();
        tell(kindOfLast(miss));
    });
    qApp->installEventFilter(&after);
    next();
    tell(kindOfLast(false));
    return QApplication::exec();
}

int runLineEditChild(int index)
{
    QApplication::setCursorFlashTime(0); // a steady caret: no damage but the keys'
    QWidget window;
    window.resize(380, 60);
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    edit->setAccessibleName(QStringLiteral("bench"));
    layout->addWidget(edit);
    place(window, index);
    edit->setFocus();
    int keys = 0;
    const auto next = [&] {
        if (edit->text().size() > 40)
            edit->clear();
        tell(charLine(QChar(u'a' + (keys++ % 26))));
    };
    AfterRelease after([&] {
        next();
        tell("plain");
    });
    qApp->installEventFilter(&after);
    next();
    tell("plain");
    return QApplication::exec();
}

#ifdef KIBARIN_HAVE_XCB_INPUT

// One window's process, read line by line.
struct Child
{
    const Kind* kind = nullptr;
    std::unique_ptr<QProcess> process;
    xcb_window_t window = 0;
    xcb_damage_damage_t damage = 0;
    std::string next;
    int counted = 0;
    int seen = 0;
    int late = 0;
    std::vector<double> microseconds;
    std::vector<std::string> kinds; // what each timed key did, beside its time

    // The next line the window wrote, within kWaitMs.
    std::optional<std::string> readLine()
    {
        QElapsedTimer waited;
        waited.start();
        while (!process->canReadLine()) {
            if (waited.elapsed() > kWaitMs || process->state() == QProcess::NotRunning)
                return std::nullopt;
            process->waitForReadyRead(20);
        }
        return QString::fromLatin1(process->readLine()).trimmed().toStdString();
    }
};

class XDisplay
{
public:
    QString start()
    {
        const QString problem = m_x.start(QStringLiteral("2048x1700x24"));
        if (!problem.isEmpty())
            return problem;
        m_connection = m_x.connection();
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present)
            return QStringLiteral("the display has no DAMAGE or XTEST extension");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The server answers DAMAGE requests only after the client has said which version it speaks.
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1),
                                            nullptr));
        readKeyboard();
        return {};
    }

    QString name() const { return m_x.name(); }
    xcb_connection_t* connection() const { return m_connection; }

    void watch(Child& child)
    {
        child.damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, child.damage, child.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
    }

    // Every event the server has sent so far is dropped and the window's damage emptied, so the
    // next damage notice is the next paint's.
    void settle(const Child& child)
    {
        xcb_damage_subtract(m_connection, child.damage, XCB_NONE, XCB_NONE);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    void focus(const Child& child)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, child.window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    void key(uint8_t type, uint8_t code)
    {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // Waits for the window's first damage; whether it came within kWaitMs.
    bool waitForDamage(const Child& child, const QElapsedTimer& timer)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (timer.elapsed() < kWaitMs) {
            xcb_generic_event_t* raw = xcb_poll_for_event(m_connection);
            if (!raw) {
                if (xcb_connection_has_error(m_connection))
                    return false;
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 10);
                continue;
            }
            const Reply<xcb_generic_event_t> event(raw);
            if ((event->response_type & 0x7f) == m_damageEvent &&
                reinterpret_cast<xcb_damage_notify_event_t*>(raw)->drawable == child.window)
                return true;
        }
        return false;
    }

    // The key code and whether Shift is needed for a character, from the server's key map.
    std::optional<std::pair<uint8_t, bool>> codeOf(int character) const
    {
        const auto found = m_codes.find(character);
        if (found == m_codes.end())
            return std::nullopt;
        return found->second;
    }
    uint8_t shiftCode() const { return m_shift; }

private:
    void readKeyboard()
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const uint8_t first = setup->min_keycode;
        const uint8_t count = uint8_t(setup->max_keycode - first + 1);
        const Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
        if (!map)
            return;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        // The virtual server's keyboard has no symbols on the two keys a Japanese keyboard has
        // beside the US ones (the yen key and the ろ key), and the toolkit drops a key without one;
        // they are given the Japanese layout's symbols, as a user's keyboard has them.
        for (const auto& [code, plain, shifted] :
             {std::tuple<uint8_t, xcb_keysym_t, xcb_keysym_t>{132, 0xa5, 0x7c}, {97, 0x5c, 0x5f}}) {
            if (code < first || code > setup->max_keycode || perCode < 2)
                continue;
            std::vector<xcb_keysym_t> row(size_t(perCode), 0);
            row[0] = plain;
            row[1] = shifted;
            xcb_change_keyboard_mapping(m_connection, 1, code, uint8_t(perCode), row.data());
        }
        for (int index = 0; index < count; ++index) {
            const uint8_t code = uint8_t(first + index);
            for (int column = 0; column < std::min(perCode, 2); ++column) {
                const xcb_keysym_t symbol = symbols[index * perCode + column];
                if (symbol == 0xffe1) // Shift_L
                    m_shift = code;
                else if (symbol >= 0x20 && symbol < 0x100)
                    m_codes.emplace(int(symbol), std::pair<uint8_t, bool>{code, column == 1});
            }
        }
    }

    VirtualX m_x;
    xcb_connection_t* m_connection = nullptr; // m_x's
    uint8_t m_damageEvent = 0;
    uint8_t m_shift = 50;
    std::map<int, std::pair<uint8_t, bool>> m_codes;
};

// One key to the focused window: its press timed to the first damage, then its release, then
// the window's word on the next key.
bool pressOnce(XDisplay& display, Child& child)
{
    unsigned code = 0;
    unsigned shift = 0;
    int character = 0;
    if (std::sscanf(child.next.c_str(), "code %u %u", &code, &shift) != 2) {
        if (std::sscanf(child.next.c_str(), "char %d", &character) != 1)
            return false;
        const std::optional<std::pair<uint8_t, bool>> found = display.codeOf(character);
        if (!found)
            return false;
        code = found->first;
        shift = found->second ? 1 : 0;
    }
    if (shift) {
        display.key(XCB_KEY_PRESS, display.shiftCode());
        QThread::msleep(5);
    }
    display.settle(child);
    QElapsedTimer timer;
    timer.start();
    display.key(XCB_KEY_PRESS, uint8_t(code));
    const bool damaged = display.waitForDamage(child, timer);
    const double us = double(timer.nsecsElapsed()) / 1000.0;
    display.key(XCB_KEY_RELEASE, uint8_t(code));
    if (shift)
        display.key(XCB_KEY_RELEASE, display.shiftCode());
    const std::optional<std::string> next = child.readLine();
    const std::optional<std::string> did = next ? child.readLine() : std::nullopt;
    if (!did)
        return false;
    child.next = *next;
    // The release's own repaint, if any, is over before the next key's press.
    QThread::msleep(8);
    if (!damaged) {
        // A window that stops drawing has stopped taking keys: the benchmark ends.
        return ++child.late < 3;
    }
    if (child.seen++ >= kWarmUpKeys) {
        child.microseconds.push_back(us);
        child.kinds.push_back(*did);
    }
    return true;
}

#endif

} // namespace

bool isDamageChild(int argc, char* argv[])
{
    return argc == 4 && std::strcmp(argv[1], kChildArgument) == 0;
}

int runDamageChild(int argc, char* argv[])
{
    const BenchApplication application;
    const int index = std::atoi(argv[3]);
    const std::string kind = argv[2];
    if (kind == "position")
        return runPositionChild(index);
    if (kind == "romaji")
        return runJapaneseChild(index, 0);
    if (kind == "kana")
        return runJapaneseChild(index, 1);
    if (kind == "lineedit")
        return runLineEditChild(index);
    (void)argc;
    return 2;
}

void runDamageBench()
{
#ifndef KIBARIN_HAVE_XCB_INPUT
    std::printf(
        "damage: built without xcb's DAMAGE and XTEST libraries (scripts/setup test installs them)\n");
    for (const Kind& kind : kKinds)
        addSummaryLine(std::string("bench ") + kind.line + " p50_us=failed");
#else
    int argc = 1;
    char name[] = "kibarin_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const auto fail = [](const QString& problem) {
        std::printf("damage: %s\n", qPrintable(problem));
        for (const Kind& kind : kKinds)
            addSummaryLine(std::string("bench ") + kind.line + " p50_us=failed");
    };

    XDisplay display;
    if (const QString problem = display.start(); !problem.isEmpty())
        return fail(problem);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));

    std::vector<Child> children(std::size(kKinds));
    for (size_t index = 0; index < children.size(); ++index) {
        Child& child = children[index];
        child.kind = &kKinds[index];
        child.process = std::make_unique<QProcess>();
        child.process->setProcessEnvironment(environment);
        child.process->setReadChannel(QProcess::StandardOutput);
        child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.process->start(QCoreApplication::applicationFilePath(),
                             {QString::fromLatin1(kChildArgument), QString::fromLatin1(child.kind->argument),
                              QString::number(index)});
        const std::optional<std::string> window = child.readLine();
        const std::optional<std::string> next = window ? child.readLine() : std::nullopt;
        const std::optional<std::string> did = next ? child.readLine() : std::nullopt;
        unsigned long id = 0;
        if (!did || std::sscanf(window->c_str(), "window %lu", &id) != 1)
            return fail(QStringLiteral("the window ") + QString::fromLatin1(child.kind->argument) +
                        QStringLiteral(" did not start"));
        child.window = xcb_window_t(id);
        child.next = *next;
        display.watch(child);
    }
    QThread::msleep(500); // every window mapped and drawn

    for (int round = 0; round < kRounds; ++round) {
        for (Child& child : children) {
            display.focus(child);
            QThread::msleep(60); // the focus change's repaint is over
            for (int key = 0; key < kKeysPerRound; ++key) {
                if (!pressOnce(display, child))
                    return fail(QStringLiteral("the window ") + QString::fromLatin1(child.kind->argument) +
                                QStringLiteral(" stopped answering (next: ") +
                                QString::fromStdString(child.next) + QStringLiteral(")"));
            }
        }
    }
    for (Child& child : children) {
        child.process->kill();
        child.process->waitForFinished();
    }

    const Child& position = children[0];
    const Child& lineEdit = children[3];
    for (const Child& child : children) {
        std::printf("damage %s: %zu keys timed, %d without damage\n", child.kind->argument,
                    child.microseconds.size(), child.late);
        if (child.microseconds.empty()) {
            addSummaryLine(std::string("bench ") + child.kind->line + " p50_us=failed");
            continue;
        }
        const double p50 = percentile(child.microseconds, 0.5);
        const double p90 = percentile(child.microseconds, 0.9);
        char line[256];
        std::snprintf(line, sizeof line,
                      "bench %s p50_us=%.0f p90_us=%.0f ratio_position=%.2f ratio_lineedit=%.2f "
                      "p90_ratio_position=%.2f p90_ratio_lineedit=%.2f",
                      child.kind->line, p50, p90, p50 / percentile(position.microseconds, 0.5),
                      p50 / percentile(lineEdit.microseconds, 0.5),
                      p90 / percentile(position.microseconds, 0.9),
                      p90 / percentile(lineEdit.microseconds, 0.9));
        addSummaryLine(line);
        // Which keys make the p90: each kind's own figures and how many of the keys at or over
        // the p90 are of it.
        std::map<std::string, std::vector<double>> byKind;
        std::map<std::string, int> slow;
        for (size_t key = 0; key < child.microseconds.size(); ++key) {
            byKind[child.kinds[key]].push_back(child.microseconds[key]);
            if (child.microseconds[key] >= p90)
                ++slow[child.kinds[key]];
        }
        for (const auto& [kind, times] : byKind)
            std::printf("damage %s %-5s keys=%4zu p50_us=%5.0f p90_us=%5.0f of_slowest_tenth=%d\n",
                        child.kind->argument, kind.c_str(), times.size(), percentile(times, 0.5),
                        percentile(times, 0.9), slow[kind]);
    }
#endif
}
