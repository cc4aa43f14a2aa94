#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>

struct AppServices;
class HelpViewer;
class QAction;
class QLabel;
class QMenu;
class QPixmap;
class Tabout;

// The title window and main menu. Made once per program run; creating it runs the start-up
// sequence. It is hidden, never closed, while a sign-in, registration, practice or score path, the
// word editor or the options are open, and the window at the end of that path shows it again.
class Ttitle final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Ttitle)

public:
    // The area under the menu bar. Wider and taller than the first layout, whose 350-pixel banner
    // did not fit: both pictures are whole, each centred as the start-up places it.
    static constexpr QSize kClientSize{380, 200};

    Ttitle(AppServices& services, const QString& programFolder, QWidget* parent = nullptr);
    ~Ttitle() override;

    Tabout* versionWindow() const;
    HelpViewer* helpViewer() const;
    // The start-up's warning that the data folder lies on a network file system, for the program
    // to show once it knows the history is kept there (not on a server); empty when it is local.
    const QString& networkFolderWarning() const;

Q_SIGNALS:
    // "終了(&E)": the application ends the program at once.
    void endProgramRequested();

private:
    enum class HelpStart
    {
        Contents,
        KeywordSearch
    };

    QLabel* makePicture(const QString& name, const QPixmap& pixmap, QSize nominal, int top);
    void placePictures();
    QMenu* makeMenu(const QString& name, const QString& caption, const QStringList& items,
                    void (Ttitle::*click)(int));

    void M1_1_Click(int index);
    void M2_1_Click(int index);
    void M3_1_Click(int index);
    void M4_1_Click(int index);
    void showHelp(HelpStart start);
    void showVersionWindow();

    AppServices& m_services;
    QLabel* m_picture1 = nullptr;
    QLabel* m_picture2 = nullptr;
    QPointer<Tabout> m_about;
    QPointer<HelpViewer> m_help;
    QString m_networkFolderWarning;
};
