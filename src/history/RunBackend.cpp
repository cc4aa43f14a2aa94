#include "history/RunBackend.h"

#include "settings/Cp932.h"
#include "settings/IniDocument.h"

#include <optional>

QByteArray RunOwner::keyOf(const QString& userName)
{
    const std::optional<QByteArray> encoded = Cp932::encode(userName);
    // A name the code page cannot hold is never registered; it keeps its own spelling.
    return encoded ? IniDocument::foldedName(*encoded) : QByteArray("\xFF") + userName.toUtf8();
}

RunOwner RunOwner::of(const QString& className, const QString& userName)
{
    return RunOwner{className, keyOf(userName)};
}
