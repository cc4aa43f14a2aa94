#include "app/QtFileDialogs.h"
#include "app/ToolkitTexts.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The toolkit's own dialogs as a user on a desktop in another language sees them (the tests run
// with LANG=C.UTF-8): the file dialog is the toolkit's, not the desktop's, and all of its texts are
// Japanese.
class tst_ToolkitTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileDialogIsTheToolkitsOwnInJapanese();
    void printPropertiesAreJapanese();
    void calendarsNameMonthsAndDaysInJapanese();
};

namespace {

// Every text a dialog shows: labels, buttons, drop-down lists and the headings of its views.
QStringList textsOf(QWidget* dialog)
{
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog))
            texts << label->text();
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(dialog))
            texts << button->text();
    for (auto* box : dialog->findChildren<QComboBox*>())
        if (box->isVisibleTo(dialog))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(dialog) || !view->model())
            continue;
        for (int c = 0; c < view->model()->columnCount(view->rootIndex()); ++c)
            texts << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

} // namespace

void tst_ToolkitTexts::initTestCase()
{
    QVERIFY2(ToolkitTexts::install(*QCoreApplication::instance()),
             "the toolkit's Japanese texts (qtbase_ja.qm, package qt6-translations-l10n) are not installed");
}

void tst_ToolkitTexts::fileDialogIsTheToolkitsOwnInJapanese()
{
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    QTemporaryDir folder;
    QStringList texts;
    bool own = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The toolkit's dialog is a window of this program, with its controls in it.
        own = dialog->isVisible() && !dialog->findChildren<QAbstractItemView*>().isEmpty();
        texts = textsOf(dialog);
        dialog->reject();
    });
    QtFileDialogs dialogs;
    QCOMPARE(dialogs.openFile(nullptr, QStringLiteral("単語ファイルの取り込み"), folder.path(),
                              QStringLiteral("単語ファイル (*.dat *.txt)")),
             std::nullopt);
    QVERIFY(own);
    QVERIFY(!texts.isEmpty());
    // A word of Latin letters is English, but for the folder shown and the file kinds of the filter.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    for (QString text : texts) {
        text.remove(folder.path()).remove(QStringLiteral("*.dat")).remove(QStringLiteral("*.txt"));
        QVERIFY2(!english.match(text).hasMatch(), qPrintable(texts.join(u'|')));
    }
}

void tst_ToolkitTexts::printPropertiesAreJapanese()
{
    // The printer's properties: the catalogue has its first tab, the program the second.
    QCOMPARE(QCoreApplication::translate("QPrintPropertiesWidget", "Page"), QStringLiteral("ページ"));
    QCOMPARE(QCoreApplication::translate("QPrintPropertiesWidget", "Advanced"), QStringLiteral("詳細設定"));
}

void tst_ToolkitTexts::calendarsNameMonthsAndDaysInJapanese()
{
    // A date field's calendar, as the class view and the assignments open it, on a desktop in
    // another language.
    QDateEdit edit(QDate(2027, 1, 4));
    edit.setCalendarPopup(true);
    QCalendarWidget* calendar = edit.calendarWidget();
    QVERIFY(calendar);
    QCOMPARE(calendar->locale().language(), QLocale::Japanese);
    QCOMPARE(calendar->locale().monthName(1), QStringLiteral("1月"));
    QCOMPARE(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("月"));
}

QTEST_MAIN(tst_ToolkitTexts)
#include "tst_ToolkitTexts.moc"
