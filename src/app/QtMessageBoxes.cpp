#include "app/QtMessageBoxes.h"

#include "look/JapaneseFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// A title bar's icon and its three buttons, with their margins.
constexpr int kTitleBarRoom = 140;

QMessageBox::Icon iconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::SaveDiscardCancel:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case BoxButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton buttonOf(BoxAnswer answer)
{
    switch (answer) {
    case BoxAnswer::Yes:
        return QMessageBox::Yes;
    case BoxAnswer::No:
        return QMessageBox::No;
    case BoxAnswer::Save:
        return QMessageBox::Save;
    case BoxAnswer::Discard:
        return QMessageBox::Discard;
    case BoxAnswer::Cancel:
        return QMessageBox::Cancel;
    case BoxAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

BoxAnswer QtMessageBoxes::show(const MessageBoxRequest& request)
{
    // Message texts carry CR LF line breaks; a box shows a CR as a stray character.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(iconOf(request.icon), request.title, text, buttonsOf(request.buttons),
                    QApplication::activeWindow());
    // User names end up in texts; they must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    // A window manager cuts a title wider than its window ("日… ド"): the box is at least as wide as
    // its title in a title bar's larger bold font, with room for the bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int title = QFontMetrics(box.font()).horizontalAdvance(request.title) * 3 / 2 + kTitleBarRoom;
        grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    const bool closing = request.buttons == BoxButtons::SaveDiscardCancel;
    if (closing) {
        // Said as what each does: the toolkit's own words are the generic ones.
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存して閉じる"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("保存せずに閉じる"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("閉じない"));
    }
    switch (request.buttons) {
    case BoxButtons::YesNo:
        box.setDefaultButton(request.defaultAnswer == BoxAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
        break;
    case BoxButtons::SaveDiscardCancel:
        box.setDefaultButton(buttonOf(request.defaultAnswer));
        break;
    case BoxButtons::Ok:
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }

    // A result lists its figures in columns lined up with blanks ("ミス　　：　"): drawn in the
    // fixed-pitch Japanese font at the desktop's size, they stay lined up whatever font the
    // desktop uses.
    if (request.icon == BoxIcon::None) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont columns(JapaneseFont::kGothic);
            columns.setPointSizeF(label->font().pointSizeF());
            label->setFont(columns);
        }
    }

    switch (box.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Save:
        return BoxAnswer::Save;
    case QMessageBox::Discard:
        return BoxAnswer::Discard;
    default:
        // Esc or the close box answers the safe answer: No, or staying with the changes.
        if (closing)
            return BoxAnswer::Cancel;
        return request.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
}
