/*
 * Extends the common setup dialog with a choice between ローマ字 and かな typing, placed in a band
 * opened below the list. The constructor builds the two radio buttons and sets them from InputWay
 * in the shared state; start() hands the chosen course, way and time to JapaneseSetup and goes on
 * to the run only when that is confirmed. Enter leads from the list through the input way to the
 * time mode, by listKeyPress() and then eventFilter().
 */
#include "japanese/Tnihongo.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "japanese/JapaneseList.h"
#include "japanese/JapaneseSetup.h"
#include "look/WindowLook.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace {

constexpr int kInputWayBand = 56;

SetupDialog::Texts texts()
{
    QStringList lists;
    for (const JapaneseList::ListFile& list : JapaneseList::Table)
        lists.append(list.listName.toString());
    return {QStringLiteral("Tnihongo"), QStringLiteral("日本語入力練習"), QStringLiteral("練習リスト"),
            lists};
}

} // namespace

Tnihongo::Tnihongo(AppServices& services, QWidget* parent) : SetupDialog(services, texts(), parent)
{
    // Room is made first, because the label and both buttons take their vertical place from the
    // band it returns.
    const QRect band = makeRoomBelowList(kInputWayBand);
    auto* label = WindowLook::place<QLabel>(this, QStringLiteral("Label3"), QRect(16, band.top(), 153, 25));
    label->setText(QStringLiteral("入力方式"));
    m_romaji = WindowLook::place<QRadioButton>(this, QStringLiteral("Option1(0)"),
                                               QRect(32, band.top() + 24, 97, 25));
    m_romaji->setText(QStringLiteral("ローマ字"));
    m_kana = WindowLook::place<QRadioButton>(this, QStringLiteral("Option1(1)"),
                                             QRect(136, band.top() + 24, 97, 25));
    m_kana->setText(QStringLiteral("かな"));
    (m_services.state.InputWay == 1 ? m_kana : m_romaji)->setChecked(true);
    for (QRadioButton* option : {m_romaji, m_kana})
        option->installEventFilter(this);

    // List, input way, time mode, OK, cancel.
    auto* list = findChild<QListWidget*>(QStringLiteral("List1"));
    // The list and the combo box are found by object name, so the names here must match the ones
    // they carry.
    auto* combo = findChild<QComboBox*>(QStringLiteral("Combo1"));
    setTabOrder(list, m_romaji);
    setTabOrder(m_romaji, m_kana);
    setTabOrder(m_kana, combo);
}

int Tnihongo::inputWay() const
{
    return m_kana->isChecked() ? 1 : 0;
}

void Tnihongo::focusInputWay()
{
    (m_kana->isChecked() ? m_kana : m_romaji)->setFocus(Qt::OtherFocusReason);
}

void Tnihongo::start()
{
    JapaneseSetup setup(m_services.state, m_services.boxes);
    if (setup.Start(selectedCourse(), inputWay(), timeModeText()) != JapaneseSetupOutcome::Confirmed) {
        focusList();
        return;
    }
    goOn(WindowId::JapaneseRun);
}

bool Tnihongo::listKeyPress(const QKeyEvent& key)
{
    // Enter moves on to the input way; other characters keep the list's search by first letter.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    focusInputWay();
    return true;
}

bool Tnihongo::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps Enter from the radio button, so there it only moves the focus; other
    // keys go on to the base class.
    if (event->type() == QEvent::KeyPress && (watched == m_romaji || watched == m_kana)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusCombo();
            return true;
        }
    }
    return SetupDialog::eventFilter(watched, event);
}
