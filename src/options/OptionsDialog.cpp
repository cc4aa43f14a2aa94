#include "options/OptionsDialog.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/JapaneseFont.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "options/FolderOpener.h"
#include "options/HistoryEraser.h"
#include "options/OptionsStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("環境設定");

class DesktopFolderOpener final : public FolderOpener
{
public:
    bool openFolder(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QString fontLine(const JapaneseFont::FontCheck& check)
{
    if (check.found)
        return QStringLiteral("%1: %2 で表示しています").arg(check.requested, check.shownWith);
    return QStringLiteral("%1: 見つかりません。代わりに %2 で表示しています")
        .arg(check.requested, check.shownWith);
}

} // namespace

OptionsDialog::OptionsDialog(AppServices& services, HistoryEraser* eraser, FolderOpener* opener,
                             QWidget* parent)
    : QWidget(parent), m_services(services), m_eraser(eraser),
      m_ownOpener(opener ? nullptr : std::make_unique<DesktopFolderOpener>()),
      m_opener(opener ? *opener : *m_ownOpener)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const AppState& state = m_services.state;

    auto* practice = new QGroupBox(QStringLiteral("練習"), this);
    m_missSound = new QCheckBox(QStringLiteral("ミスしたときに音を鳴らす(&S)"), practice);
    m_missSound->setObjectName(QStringLiteral("MissSound"));
    m_missSound->setChecked(state.MissSound);
    auto* practiceLayout = new QVBoxLayout(practice);
    practiceLayout->addWidget(m_missSound);

    auto* history = new QGroupBox(QStringLiteral("練習の記録"), this);
    m_keepHistory = new QCheckBox(QStringLiteral("練習の記録を残す(&K)"), history);
    m_keepHistory->setObjectName(QStringLiteral("KeepHistory"));
    m_keepHistory->setChecked(state.KeepHistory);
    m_erase = new QPushButton(QStringLiteral("履歴を消去(&D)..."), history);
    m_erase->setObjectName(QStringLiteral("EraseHistory"));
    m_erase->setAutoDefault(false);
    m_erase->setEnabled(m_eraser && !state.CurrentUser.isEmpty());
    QLabel* user = addLabel(history, QStringLiteral("HistoryUser"),
                            state.CurrentUser.isEmpty()
                                ? QStringLiteral("消去できるのは、練習開始で選んだユーザーの記録です")
                                : QStringLiteral("ユーザー: %1").arg(state.CurrentUser));
    auto* eraseRow = new QHBoxLayout;
    eraseRow->addWidget(user, 1);
    eraseRow->addWidget(m_erase);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(m_keepHistory);
    historyLayout->addLayout(eraseRow);

    auto* data = new QGroupBox(QStringLiteral("データフォルダー"), this);
    // A path has no place to wrap: it has a line of its own, as wide as it needs.
    QLabel* folder = addLabel(data, QStringLiteral("DataDir"), QDir::toNativeSeparators(state.DataDir));
    folder->setWordWrap(false);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* open = new QPushButton(QStringLiteral("フォルダーを開く(&O)"), data);
    open->setObjectName(QStringLiteral("OpenFolder"));
    open->setAutoDefault(false);
    auto* openRow = new QHBoxLayout;
    openRow->addStretch();
    openRow->addWidget(open);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(folder);
    dataLayout->addLayout(openRow);
    if (!state.DataDirChosen.isEmpty())
        dataLayout->addWidget(addLabel(data, QStringLiteral("DataDirChosen"),
                                       QStringLiteral("--data-dir または KIBARIN_DATA_DIR で指定: %1")
                                           .arg(QDir::toNativeSeparators(state.DataDirChosen))));

    auto* fonts = new QGroupBox(QStringLiteral("フォント"), this);
    auto* fontsLayout = new QVBoxLayout(fonts);
    bool allFound = true;
    int index = 0;
    for (const QString& family : {JapaneseFont::kGothic, JapaneseFont::kProportionalGothic}) {
        const JapaneseFont::FontCheck check = JapaneseFont::check(family);
        allFound = allFound && check.found;
        fontsLayout->addWidget(addLabel(fonts, QStringLiteral("Font%1").arg(index++), fontLine(check)));
    }
    if (!allFound)
        fontsLayout->addWidget(addLabel(fonts, QStringLiteral("FontHint"),
                                        QStringLiteral("文字が□で表示されるときは、IPA ゴシックフォント"
                                                       "（fonts-ipafont-gothic）を入れてください")));

    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* group : {static_cast<QWidget*>(practice), static_cast<QWidget*>(history),
                           static_cast<QWidget*>(data), static_cast<QWidget*>(fonts)})
        layout->addWidget(group);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough that the notes of the groups wrap rarely.
    for (QWidget* group : {static_cast<QWidget*>(practice), static_cast<QWidget*>(history)})
        group->setMinimumWidth(380);

    connect(m_missSound, &QCheckBox::toggled, this, &OptionsDialog::setMissSound);
    connect(m_keepHistory, &QCheckBox::toggled, this, &OptionsDialog::setKeepHistory);
    connect(m_erase, &QPushButton::clicked, this, &OptionsDialog::eraseHistory);
    connect(open, &QPushButton::clicked, this, &OptionsDialog::openDataFolder);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_missSound->setFocus();
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::setMissSound(bool on)
{
    m_missSound->setChecked(on);
    if (m_services.state.MissSound == on)
        return;
    m_services.state.MissSound = on;
    keep();
}

void OptionsDialog::setKeepHistory(bool on)
{
    m_keepHistory->setChecked(on);
    if (m_services.state.KeepHistory == on)
        return;
    m_services.state.KeepHistory = on;
    keep();
}

void OptionsDialog::keep()
{
    const AppState& state = m_services.state;
    if (OptionsStore::save(state))
        return;
    m_services.boxes.warning(QStringLiteral("環境設定を保存できませんでした") + state.CrLf +
                                 OptionsStore::path(state.DataDir) + state.CrLf +
                                 QStringLiteral("この設定は、プログラムを終了するまで使われます"),
                             kCaption);
}

void OptionsDialog::eraseHistory()
{
    const AppState& state = m_services.state;
    if (!m_eraser || state.CurrentUser.isEmpty())
        return;
    if (!m_services.boxes.askYesNo(
            QStringLiteral("%1 さんの履歴をすべて消去しますか？").arg(state.CurrentUser) + state.CrLf +
                QStringLiteral("消去した履歴は元に戻せません"),
            kCaption))
        return;
    switch (m_eraser->eraseUser(state.CurrentUser)) {
    case EraseResult::Erased:
        m_services.boxes.information(QStringLiteral("履歴を消去しました"), kCaption);
        break;
    case EraseResult::StillInFile:
        m_services.boxes.information(QStringLiteral("履歴を消去しました") + state.CrLf +
                                         QStringLiteral("ほかのコピーが履歴を使い終えるまで、"
                                                        "消去した履歴は履歴ファイルに残ります"),
                                     kCaption);
        break;
    case EraseResult::Failed:
        m_services.boxes.warning(QStringLiteral("履歴を消去できませんでした"), kCaption);
        break;
    }
}

void OptionsDialog::openDataFolder()
{
    const QString& folder = m_services.state.DataDir;
    if (!m_opener.openFolder(folder))
        m_services.boxes.warning(QStringLiteral("フォルダーを開けませんでした") + m_services.state.CrLf +
                                     QDir::toNativeSeparators(folder),
                                 kCaption);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OptionsDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_services.navigator.show(WindowId::Title);
}
