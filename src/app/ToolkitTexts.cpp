#include "app/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ToolkitTexts {

bool install(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // By file name, not by the desktop's locale: the program is Japanese on every desktop.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ToolkitTexts
