#include "classview/Tclass.h"
#include "look/DropDownEscape.h"
#include "options/OptionsDialog.h"
#include "position/Tpoji.h"
#include "report/Treport.h"
#include "users/UserRegistry.h"
#include "word/Ttango.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>

using WindowMaker = std::function<QWidget*(AppServices&)>;
Q_DECLARE_METATYPE(WindowMaker)

// Escape in an open drop-down list closes the list alone: the window stays, and goes nowhere.
class tst_DropDownEscape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the program does at its start.
    void initTestCase() { DropDownEscape::install(*qApp); }
    void cleanup() { TestSupport::deleteAllWindows(); }
    void escapeClosesOnlyTheList_data();
    void escapeClosesOnlyTheList();
};

void tst_DropDownEscape::escapeClosesOnlyTheList_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("report") << WindowMaker([](AppServices& s) -> QWidget* { return new Treport(s); });
    QTest::newRow("position setup") << WindowMaker([](AppServices& s) -> QWidget* { return new Tpoji(s); });
    QTest::newRow("word setup") << WindowMaker([](AppServices& s) -> QWidget* { return new Ttango(s); });
    QTest::newRow("class view") << WindowMaker([](AppServices& s) -> QWidget* { return new Tclass(s); });
    QTest::newRow("options") << WindowMaker([](AppServices& s) -> QWidget* {
        auto* options = new OptionsDialog(s, nullptr, nullptr);
        // The server's fields, its TLS list among them, are open only while the server is chosen.
        options->findChild<QCheckBox*>(QStringLiteral("UseServer"))->setChecked(true);
        return options;
    });
}

void tst_DropDownEscape::escapeClosesOnlyTheList()
{
    QFETCH(WindowMaker, make);
    ServicesFixture f;
    f.useFolder();
    f.state.DataDir = f.folder();
    // Two users, so that the report's list of users has something to drop down.
    UserRegistry registry(f.state, f.settings);
    for (const QString& name : {QStringLiteral("abcd"), QStringLiteral("efgh")}) {
        f.state.CurrentUser = name;
        registry.SeedUserRecords();
        registry.AppendUserName(name);
    }
    QPointer<QWidget> window = make(f.services);
    TestSupport::showActive(*window);
    const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
    QVERIFY(!combos.isEmpty());

    int tried = 0;
    for (QPointer<QComboBox> combo : combos) {
        if (!combo->isVisibleTo(window) || !combo->isEnabled() || combo->count() == 0)
            continue;
        ++tried;
        const QString name = combo->objectName();
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // As the X server delivers it: to the window that has the keyboard focus, the one the
        // list belongs to (a list that drops down never takes the focus), shortcuts first.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);

        QTest::qWait(50); // a close queued by the key would have happened now
        QVERIFY2(window && window->isVisible() && combo,
                 qPrintable(name + QStringLiteral(" closed its window")));
        QVERIFY2(f.navigator.shownWindows.isEmpty(), qPrintable(name));
        QTRY_VERIFY2(!combo->view()->isVisible(), qPrintable(name + QStringLiteral(" left its list open")));
    }
    QVERIFY(tried > 0);
}

QTEST_MAIN(tst_DropDownEscape)
#include "tst_DropDownEscape.moc"
