#include "app/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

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

} // namespace

BoxAnswer QtMessageBoxes::show(const MessageBoxRequest& request)
{
    // Message texts carry CR LF line breaks; a box shows a CR as a stray character.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const bool yesNo = request.buttons == BoxButtons::YesNo;
    QMessageBox box(iconOf(request.icon), request.title, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    // User names end up in texts; they must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    if (yesNo)
        box.setDefaultButton(request.defaultAnswer == BoxAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    else
        box.setDefaultButton(QMessageBox::Ok);

    switch (box.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    default:
        // Esc or the close box of a Yes/No box answers No, the safe answer.
        return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
}
