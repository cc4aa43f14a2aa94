#pragma once

#include <QWidget>

#include <memory>

struct AppServices;
struct PostgresAddress;
struct PostgresCheck;
class FolderOpener;
class HistoryEraser;
class PasswordAsker;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "環境設定": the program's own options, each applied and kept (OptionsStore) the moment it is
// changed; where the practice history is kept (the file in the data folder or a PostgreSQL server,
// checked in the background), the PC's class; the data folder in use, which the desktop can open;
// and whether the fonts the windows ask for were found. Without a history eraser, "履歴を消去" is
// disabled.
class OptionsDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionsDialog)

public:
    explicit OptionsDialog(AppServices& services, HistoryEraser* eraser = nullptr,
                           FolderOpener* opener = nullptr, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    void setMissSound(bool on);
    // The program's own speech in the drills; turned on, it is tried and a missing part is said.
    void setSpeakGuide(bool on);
    void setKeepHistory(bool on);
    // The Japanese drill's romaji guide and final ん.
    void setKunreiGuide(bool on);
    void setSingleFinalN(bool on);
    void eraseHistory();
    void openDataFolder();
    // Keeps the server's fields and the class as they are now.
    void keepServerOptions();
    // Tries the server the fields name (the one in use while the server is not chosen), without
    // holding the window up.
    void checkServer();
    // Asks for the server's password, keeps it in memory for this program run, and tries again.
    void enterPassword();
    // The box that asks for the password; the window's own one when none is given.
    void setPasswordAsker(PasswordAsker* asker) { m_asker = asker; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* makePracticeGroup();
    QGroupBox* makeHistoryGroup();
    QGroupBox* makeServerGroup();
    QGroupBox* makeDataGroup();
    QGroupBox* makeFontsGroup();
    void layOut(const QList<QWidget*>& leftGroups, const QList<QWidget*>& rightGroups);
    void connectControls();

    void keep();
    PostgresAddress serverFields() const;
    void startCheck(PostgresAddress address);
    void showCheck(const PostgresCheck& check, const QString& checked);
    void showServerFieldsEnabled();
    QGroupBox* makeJapaneseGroup();

    AppServices& m_services;
    HistoryEraser* m_eraser;
    std::unique_ptr<FolderOpener> m_ownOpener;
    FolderOpener& m_opener;

    QCheckBox* m_missSound = nullptr;
    QCheckBox* m_speakGuide = nullptr;
    QLabel* m_speechNote = nullptr;
    QCheckBox* m_keepHistory = nullptr;
    QPushButton* m_erase = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_close = nullptr;

    QCheckBox* m_useServer = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QComboBox* m_tls = nullptr;
    QLineEdit* m_className = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_password = nullptr;
    std::unique_ptr<PasswordAsker> m_ownAsker;
    PasswordAsker* m_asker = nullptr;
    QString m_lastPrompt;
    std::unique_ptr<PostgresAddress> m_lastChecked;
    QLabel* m_inUse = nullptr;
    QLabel* m_reachable = nullptr;
    bool m_checking = false;
    int m_checkNumber = 0; // of the latest check: an earlier one's late answer is not shown
    static constexpr int kCheckPatienceMs = 6000;
    QRadioButton* m_kunreiGuide = nullptr;
    QCheckBox* m_singleFinalN = nullptr;
};
