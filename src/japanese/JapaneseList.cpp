#include "japanese/JapaneseList.h"

namespace JapaneseList {

Typeable typeable(QStringView)
{
    return {};
}

Load parse(const QByteArray&)
{
    return {};
}

Load load(const QString&)
{
    return {};
}

QString message(const LineProblem&)
{
    return {};
}

QString message(Status)
{
    return {};
}

} // namespace JapaneseList
