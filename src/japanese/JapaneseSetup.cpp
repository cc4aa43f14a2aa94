/*
 * Checks the choices made for a Japanese drill and, when the list is usable, copies its items and
 * the settings into the shared AppState. Start finds the list by name, then loads its file; either
 * failure ends in a message box. Course numbers are built from positions in JapaneseList::Table,
 * so reordering that table changes what a number means.
 */
#include "japanese/JapaneseSetup.h"

#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "japanese/JapaneseList.h"
#include "practice/TimeModeChoice.h"

#include <QDir>

namespace {

const QString kTitle = QStringLiteral("日本語入力練習");

// The pointer goes into Table itself, so callers subtract the table's start to get the list's
// index.
const JapaneseList::ListFile* listNamed(const QString& name)
{
    for (const JapaneseList::ListFile& list : JapaneseList::Table) {
        if (list.listName == name)
            return &list;
    }
    return nullptr;
}

} // namespace

JapaneseSetup::JapaneseSetup(AppState& state, MessageBoxes& boxes) : m_state(state), m_boxes(boxes) {}

QString JapaneseSetup::listPath(const AppState& state, const QString& listName)
{
    const JapaneseList::ListFile* list = listNamed(listName);
    return list ? JapaneseList::pathOf(state, int(list - JapaneseList::Table.data())) : QString();
}

int JapaneseSetup::courseCount()
{
    return int(JapaneseList::Table.size()) * 2;
}

QString JapaneseSetup::courseName(int course)
{
    if (course < 0 || course >= courseCount())
        return QString();
    // Undoes the packing done in Start: course 3 is the list at index 1 with かな.
    return JapaneseList::Table[size_t(course / 2)].listName.toString() +
           (course % 2 == 0 ? QStringLiteral("・ローマ字") : QStringLiteral("・かな"));
}

JapaneseSetupOutcome JapaneseSetup::Start(const QString& selectedList, int inputWay,
                                          const QString& timeModeText)
{
    const JapaneseList::ListFile* chosen = listNamed(selectedList);
    if (!chosen) {
        m_boxes.warning(
            QStringLiteral("練習したいリストを") + m_state.CrLf + QStringLiteral("選んでください"), kTitle);
        return JapaneseSetupOutcome::NoListChosen;
    }

    const QString path = listPath(m_state, selectedList);
    const JapaneseList::Load load = JapaneseList::load(path);
    // A file that loads but gives no items is reported as NoItems, as its own status would only
    // say Loaded.
    if (load.status != JapaneseList::Status::Loaded || load.items.isEmpty()) {
        const JapaneseList::Status status =
            load.status == JapaneseList::Status::Loaded ? JapaneseList::Status::NoItems : load.status;
        m_boxes.warning(JapaneseList::message(status) + m_state.CrLf + QDir::toNativeSeparators(path),
                        kTitle);
        return JapaneseSetupOutcome::ListNotUsable;
    }

    // State is written only from here on, so a refused start keeps the earlier items and settings.
    m_state.JapaneseItems.clear();
    for (const JapaneseList::Item& item : load.items)
        m_state.JapaneseItems.append({item.written, item.reading});
    m_state.JapaneseList = selectedList;
    // Anything but 1 becomes 0, which keeps the course number below within its list's pair.
    m_state.InputWay = int16_t(inputWay == 1 ? 1 : 0);
    m_state.CourseNo = int16_t((chosen - JapaneseList::Table.data()) * 2 + m_state.InputWay);
    TimeModeChoice::apply(timeModeText, m_state.TimeMode);
    return JapaneseSetupOutcome::Confirmed;
}
