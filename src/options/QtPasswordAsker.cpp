/*
 * Runs a modal text box with hidden input and returns the text as typed; accepting an empty field
 * gives an empty string, and only a box not accepted gives nullopt.
 */
#include "options/QtPasswordAsker.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> QtPasswordAsker::askPassword(const QString& prompt)
{
    QInputDialog box(m_parent);
    box.setObjectName(QStringLiteral("ServerPasswordBox"));
    box.setWindowTitle(QStringLiteral("履歴のサーバーのパスワード"));
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}
