#include "app/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ToolkitTexts {

namespace {

// The few texts of the toolkit's dialogs that its Japanese catalogue leaves in English.
class MissingTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        (void)disambiguation, (void)n;
        // The second tab of the printer's properties (its driver's options).
        if (qstrcmp(context, "QPrintPropertiesWidget") == 0 && qstrcmp(sourceText, "Advanced") == 0)
            return QStringLiteral("詳細設定");
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool install(QCoreApplication& application)
{
    // The desktop's own file dialogs (GTK's, a portal's) speak the desktop's language, which the
    // toolkit's catalogue cannot change: where that is not Japanese, the toolkit's own dialogs are
    // used, which it can. This covers the dialogs the toolkit opens itself, as the print dialog's
    // choice of a PDF file.
    if (QLocale::system().language() != QLocale::Japanese)
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Month and day names (the calendars of the date fields, the charts' dates) come from the
    // locale, not the catalogue.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&application);
    // By file name, not by the desktop's locale: the program is Japanese on every desktop.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // Asked first, it answers only what the catalogue lacks.
    return QCoreApplication::installTranslator(translator) &&
           QCoreApplication::installTranslator(new MissingTexts(&application));
}

} // namespace ToolkitTexts
