#pragma once

#include <QWidget>

#include <memory>

struct AppServices;
class FolderOpener;
class HistoryEraser;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QLabel;
class QPushButton;

// "環境設定": the program's own options, each applied and kept (OptionsStore) the moment it is
// changed; the data folder in use, which the desktop can open; and whether the fonts the windows
// ask for were found. Without a history eraser, "履歴を消去" is disabled.
class OptionsDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionsDialog)

public:
    explicit OptionsDialog(AppServices& services, HistoryEraser* eraser = nullptr,
                           FolderOpener* opener = nullptr, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    void setMissSound(bool on);
    void setKeepHistory(bool on);
    // The Japanese drill's romaji guide and final ん.
    void setKunreiGuide(bool on);
    void setSingleFinalN(bool on);
    void eraseHistory();
    void openDataFolder();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void keep();
    QGroupBox* makeJapaneseGroup();

    AppServices& m_services;
    HistoryEraser* m_eraser;
    std::unique_ptr<FolderOpener> m_ownOpener;
    FolderOpener& m_opener;

    QCheckBox* m_missSound = nullptr;
    QCheckBox* m_keepHistory = nullptr;
    QPushButton* m_erase = nullptr;
    QRadioButton* m_kunreiGuide = nullptr;
    QCheckBox* m_singleFinalN = nullptr;
};
