// A plugin the package check loads into the installed program (QT_QPA_GENERIC_PLUGINS) to use it
// as a user would: from the title window's menu to the registration dialog, a name typed and OK
// pressed, every message box answered, until the practice menu shows; then the program ends.
// KIBARIN_DRIVER_USER names the user, KIBARIN_DRIVER_REPORT the file that receives one line per
// message box seen, whether the title window shows its logo, and a last line "done" or
// "stuck: <step>".

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* shownWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name)
            return window;
    }
    return nullptr;
}

QMessageBox* shownMessageBox()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Clicks once the current event is handled, so a modal box the click opens runs its own loop
// while the driver's timer goes on.
void clickLater(QAbstractButton* button)
{
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

class Driver final : public QObject
{
public:
    Driver()
        : m_user(qEnvironmentVariable("KIBARIN_DRIVER_USER")),
          m_report(qEnvironmentVariable("KIBARIN_DRIVER_REPORT"))
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, &Driver::step);
        m_timer.start();
    }

private:
    enum class Step
    {
        OpenRegistration,
        Register,
        AwaitPracticeMenu,
    };

    void report(const QString& line)
    {
        QFile file(m_report);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    void finish(const QString& line, int status)
    {
        m_timer.stop();
        report(line);
        QCoreApplication::exit(status);
    }

    void step()
    {
        if (++m_ticks > 300) {
            finish(QStringLiteral("stuck: step %1").arg(int(m_step)), 3);
            return;
        }
        if (QMessageBox* box = shownMessageBox()) {
            if (box != m_answered) {
                m_answered = box;
                report(box->text());
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                clickLater(yes ? yes : box->button(QMessageBox::Ok));
            }
            return;
        }
        switch (m_step) {
        case Step::OpenRegistration:
            if (QWidget* title = shownWindow(QStringLiteral("Ttitle"))) {
                // The logo shows only where the program found its own files.
                const auto* logo = title->findChild<QLabel*>(QStringLiteral("Picture1"));
                report(logo && !logo->pixmap().isNull() ? QStringLiteral("logo shown")
                                                        : QStringLiteral("logo missing"));
                for (QAction* action : title->findChildren<QAction*>()) {
                    if (action->text() == QStringLiteral("ユーザー登録(&U)")) {
                        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                        m_step = Step::Register;
                    }
                }
            }
            break;
        case Step::Register:
            if (QWidget* dialog = shownWindow(QStringLiteral("Tset"))) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
                auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
                if (name && ok) {
                    name->setText(m_user);
                    clickLater(ok);
                    m_step = Step::AwaitPracticeMenu;
                }
            }
            break;
        case Step::AwaitPracticeMenu:
            if (shownWindow(QStringLiteral("Tmenu1")))
                finish(QStringLiteral("done"), 0);
            break;
        }
    }

    QString m_user;
    QString m_report;
    QTimer m_timer;
    Step m_step = Step::OpenRegistration;
    int m_ticks = 0;
    QPointer<QMessageBox> m_answered;
};

} // namespace

class KibarinDriverPlugin final : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kibarin_driver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QStringLiteral("kibarindriver"), Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
    }
};

#include "KibarinDriver.moc"
