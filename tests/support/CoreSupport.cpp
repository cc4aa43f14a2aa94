/*
 * Stands in for the message boxes of core tests, with answers queued beforehand, and reads and
 * writes their fixture files as raw bytes.
 */
#include "support/CoreSupport.h"

#include "settings/Cp932.h"

#include <QFile>

BoxAnswer FakeMessageBoxes::show(const MessageBoxRequest& request)
{
    shown.append(request);
    if (whileOpen)
        whileOpen(request);
    // An Ok box returns before answers is touched, so the queued answers stay for the boxes that
    // offer a choice.
    if (request.buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return answers.isEmpty() ? request.defaultAnswer : answers.takeFirst();
}

namespace TestSupport {

QByteArray cp932(const QString& text)
{
    return Cp932::encode(text).value();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QString builtAppDir()
{
    return qEnvironmentVariable("KIBARIN_APP_DIR") + QLatin1Char('/');
}

} // namespace TestSupport
