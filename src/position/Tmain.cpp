/*
 * Joins the position drill's engine to its practice window. The window's run and key calls are
 * passed on to the engine, which holds this window as its view and sends back the character to
 * show. The layout gives the places of the common controls, and the constructor adds the one label
 * that belongs to this drill.
 */
#include "position/Tmain.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "look/JapaneseFont.h"

#include <QLabel>

namespace {

// Built at the first call and kept until the program ends, so the returned reference stays valid.
const PracticeWindowLayout& tmainLayout()
{
    static const PracticeWindowLayout layout{
        .objectName = QStringLiteral("Tmain"),
        .caption = QStringLiteral("ポジション練習"),
        .outerSize = QSize(486, 284),
        .drill = Drill::Position,
        .keyOrigin = KeyboardPanel::kPositionKeys,
        .fingerOrigin = KeyboardPanel::kPositionFingers,
        .label11 = QRect(0, 16, 81, 17),
        .label12 = QRect(80, 16, 249, 17),
        .label9 = QRect(0, 32, 81, 17),
        .label7 = QRect(80, 32, 129, 17),
        .label10 = QRect(0, 48, 81, 17),
        .label8 = QRect(80, 48, 129, 17),
        .label6 = QRect(48, 8, 73, 17),
        .label2 = QRect(336, 16, 57, 25),
        .label4 = QRect(400, 16, 81, 25),
        .label3 = QRect(336, 40, 57, 25),
        .label5 = QRect(400, 40, 81, 25),
        .command1 = QRect(424, 248, 49, 25),
    };
    return layout;
}

} // namespace

// The engine takes a reference to m_random, which is declared before it in the class and so is
// constructed first; keep that order.
Tmain::Tmain(AppServices& services, QWidget* parent)
    : PracticeWindowFor<PositionView>(services, tmainLayout(), parent),
      m_engine(services.state, *this, keyboard(), m_random)
{
    m_label1 = addLabel(QStringLiteral("Label1"), QRect(216, 40, 49, 41));
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label1->setFont(QFont(JapaneseFont::kGothic, 18));
    load();
}

Tmain::~Tmain() = default;

void Tmain::showTargetCharacter(const QString& character)
{
    // Key 13 is the byte 0x5C, which the Japanese code page shows as the yen sign, as its key cap
    // reads.
    QString shown = character;
    // Only the text on the label changes; keyboardTarget() still hands over the engine's own
    // character.
    shown.replace(QLatin1Char('\\'), QChar(0x00A5));
    m_label1->setText(shown);
}

void Tmain::startRun()
{
    m_engine.StartPositionRun();
}

void Tmain::judgeKey(QChar typed)
{
    m_engine.JudgePositionKey(typed);
}

KeyboardTarget Tmain::keyboardTarget() const
{
    return {state().TargetKey, m_engine.targetCharacter()};
}
