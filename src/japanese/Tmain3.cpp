#include "japanese/Tmain3.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/JapaneseFont.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JisKeys.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The word drill's window with two more lines of text above the keyboard.
constexpr int kExtra = 64;

const PracticeWindowLayout& tmain3Layout(bool kana)
{
    static const auto make = [](bool kanaLegends) {
        return PracticeWindowLayout{
            .objectName = QStringLiteral("Tmain3"),
            .caption = QStringLiteral("日本語入力練習"),
            .outerSize = QSize(492, 340 + kExtra),
            .drill = Drill::Japanese,
            .keyOrigin = KeyboardPanel::kWordKeys + QPoint(0, kExtra),
            .fingerOrigin = KeyboardPanel::kWordFingers + QPoint(0, kExtra),
            .label11 = QRect(0, 8, 81, 17),
            .label12 = QRect(80, 8, 257, 17),
            .label9 = QRect(0, 24, 81, 17),
            .label7 = QRect(80, 24, 129, 17),
            .label10 = QRect(0, 40, 81, 17),
            .label8 = QRect(80, 40, 129, 17),
            .label6 = QRect(48, 8, 73, 17),
            .label2 = QRect(344, 16, 57, 17),
            .label4 = QRect(408, 16, 81, 17),
            .label3 = QRect(344, 32, 57, 17),
            .label5 = QRect(408, 32, 81, 17),
            .command1 = QRect(424, 304 + kExtra, 49, 25),
            .kanaLegends = kanaLegends,
        };
    };
    static const PracticeWindowLayout romaji = make(false);
    static const PracticeWindowLayout kanaLayout = make(true);
    return kana ? kanaLayout : romaji;
}

} // namespace

Tmain3::Tmain3(AppServices& services, QWidget* parent)
    : PracticeWindowFor<JapaneseView>(services, tmain3Layout(services.state.InputWay == 1), parent),
      m_engine(std::make_unique<JapaneseEngine>(services.state, *this, keyboard(), m_random))
{
    m_written = addLabel(QStringLiteral("Label1"), QRect(8, 56, 473, 33));
    m_reading = addLabel(QStringLiteral("Label14"), QRect(8, 88, 473, 25));
    m_guide = addLabel(QStringLiteral("Label15"), QRect(8, 120, 473, 25));
    m_typed = addLabel(QStringLiteral("Label13"), QRect(8, 144, 473, 25));
    m_written->setFont(QFont(JapaneseFont::kGothic, 18));
    m_reading->setFont(QFont(JapaneseFont::kGothic, 12));
    // The typed part stands under the guide character for character: the same place, width,
    // fixed-pitch font and centring, blanks counted.
    QFont gothic(JapaneseFont::kGothic, 12);
    gothic.setStyleHint(QFont::TypeWriter);
    for (QLabel* line : {m_guide, m_typed})
        line->setFont(gothic);
    for (QLabel* line : {m_written, m_reading})
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Both start at the same pixel (centred by their left margin, not by their own widths), so the typed
    // part stands under the guide whatever the font makes of the padding after it.
    for (QLabel* line : {m_guide, m_typed})
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette yellow = m_reading->palette();
    yellow.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
    m_reading->setPalette(yellow);
    QPalette green = m_typed->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00));
    m_typed->setPalette(green);
    load();
}

Tmain3::~Tmain3() = default;

void Tmain3::showItem(const QString& written, const QString& reading)
{
    m_written->setText(written);
    m_reading->setText(reading);
}

// The engine sends the guide and then the typed part; both are shown when the typed part comes.
void Tmain3::showGuide(const QString& guide)
{
    m_fullGuide = guide;
}

void Tmain3::showTypedPart(const QString& typedPart)
{
    const QFontMetrics metrics(m_guide->font());
    const int room = m_guide->width();
    const int whole = metrics.horizontalAdvance(m_fullGuide);
    // A guide wider than the line (a long sentence, or kana with their keys) is shown from a little
    // before the key being typed, so that it and the rest after it stay in sight. The typed part
    // is the guide's own characters up to there, so both are cut at the same character.
    qsizetype start = 0;
    if (whole > room) {
        qsizetype done = typedPart.size();
        while (done > 0 && typedPart.at(done - 1) == u' ')
            --done;
        done = qMin(done, m_fullGuide.size());
        const int cursor = metrics.horizontalAdvance(m_fullGuide.left(done));
        while (start < done && cursor - metrics.horizontalAdvance(m_fullGuide.left(start)) > room / 3)
            ++start;
    }
    // A left margin, not QLabel's indent: with the lines aligned to the top, the indent would push
    // the text down by as much as it moves it right, out of the line.
    const int indent = whole > room ? 0 : (room - whole) / 2;
    for (QLabel* line : {m_guide, m_typed})
        line->setContentsMargins(indent, 0, 0, 0);
    m_guide->setText(m_fullGuide.mid(start));
    m_typed->setText(typedPart.mid(start));
}

void Tmain3::startRun()
{
    m_engine->StartRun();
}

void Tmain3::judgeKey(QChar typed)
{
    if (!m_engine->isKana()) {
        m_engine->JudgeRomajiKey(typed);
        return;
    }
    // The key's place decides, not the character the desktop made of it; a desktop that gives no
    // scan code leaves the character, by the JIS legends.
    const KeyPress& press = currentKeyPress();
    if (const std::optional<int> key = JisKeys::keyOfScanCode(press.scanCode)) {
        m_engine->JudgeKanaKey({*key, press.shift});
        return;
    }
    const std::optional<KeyStroke> stroke =
        typed.unicode() < 0x80 ? JisKeys::strokeOfCharacter(char(typed.unicode())) : std::nullopt;
    m_engine->JudgeKanaKey(stroke ? KeyStroke{stroke->key, stroke->shift || press.shift} : KeyStroke{});
}

KeyboardTarget Tmain3::keyboardTarget() const
{
    return {m_engine->targetKeyIndex(), m_engine->targetFingerCharacter()};
}

QString Tmain3::nextKeyCue() const
{
    return m_engine->nextKeyCue();
}

QString Tmain3::pressedKeyName(QChar /*typed*/) const
{
    return m_engine->lastPressedName();
}
