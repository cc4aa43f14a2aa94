#include "word/Tmain2.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "look/JapaneseFont.h"

#include <QLabel>

Tmain2::Tmain2(AppServices& services, QWidget* parent)
    : PracticeWindowFor<WordView>(
          services, wordWindowLayout(QStringLiteral("Tmain2"), QStringLiteral("単語練習"), Drill::Word),
          parent),
      m_engine(services.state, *this, keyboard(), m_random)
{
    // The same place across, the same width, the same fixed-pitch font and centred text, blanks
    // counted: every character of the typed part stands under its character of the word.
    QFont gothic(JapaneseFont::kGothic, 18);
    gothic.setStyleHint(QFont::TypeWriter); // should the gothic font be missing
    m_label1 = addLabel(QStringLiteral("Label1"), QRect(8, 56, 473, 33));
    m_label13 = addLabel(QStringLiteral("Label13"), QRect(8, 88, 473, 33));
    for (QLabel* line : {m_label1, m_label13}) {
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->setFont(gothic);
    }
    setTextColour(*m_label13, QColor(0x00, 0xFF, 0x00));
    load();
}

Tmain2::~Tmain2() = default;

// The yen key's backslash is shown as it is: the gothic font draws the yen sign full-width, which
// would push the rest of the word out of line with the typed part.
void Tmain2::showWord(const QString& word)
{
    m_label1->setText(word);
}

void Tmain2::showTypedPart(const QString& typedPart)
{
    m_label13->setText(typedPart);
}

void Tmain2::startRun()
{
    m_engine.StartWordRun();
}

void Tmain2::judgeKey(QChar typed)
{
    m_engine.JudgeWordKey(typed);
}

KeyboardTarget Tmain2::keyboardTarget() const
{
    return {m_engine.targetKeyIndex(), m_engine.targetKeyCharacter()};
}
