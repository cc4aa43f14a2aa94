/*
 * Builds the settings window and applies its choices without an OK button. The constructor fills
 * the controls from AppState and ServerOptions, lays them out and only then connects most of them,
 * so that loading the values saves nothing. A changed practice, Japanese or history option goes
 * into AppState and straight to OptionsStore, while the server fields and the class name are only
 * saved for the next start. A connection check runs on a worker thread and reports back to the
 * window through a numbered finished handler, and a refused password can be entered and the same
 * address tried again. Closing the window by any route leads back to the title window.
 */
#include "options/OptionsDialog.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "look/JapaneseFont.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "app/SpeechOutput.h"
#include "look/AccessibleRoles.h"
#include "options/FolderOpener.h"
#include "app/QtServerWaiting.h"
#include "options/HistoryEraser.h"
#include "options/OptionsStore.h"
#include "options/QtPasswordAsker.h"
#include "options/ServerOptions.h"
#include "options/ServerPassword.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Also the caption of every message box the dialog opens, so a box can be told as belonging to
// this window.
const QString kCaption = QStringLiteral("環境設定");

// The TLS choices as the window names them, and the sslmode each one is.
const std::pair<QString, QString> kTlsChoices[] = {
    {QStringLiteral("使えれば使う (既定)"), QString()},
    {QStringLiteral("使わない"), QStringLiteral("disable")},
    {QStringLiteral("必ず使う"), QStringLiteral("require")},
    {QStringLiteral("必ず使い、サーバーの証明書を確かめる"), QStringLiteral("verify-full")},
};

// Used only when the constructor is given no opener.
class DesktopFolderOpener final : public FolderOpener
{
public:
    // fromLocalFile takes the whole string as a path. Parsed as a URL, a folder such as /home/a#b
    // would lose "#b" as a fragment.
    bool openFolder(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

// Labels wrap by default, which lets long notes fit the column. A caller that needs one line turns
// it off afterwards, as makeDataGroup does for the path. The parent owns the label.
QLabel* addLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Both names go in through one arg call, which fills the places in a single pass, so a percent
// sign and digit inside a font name is not taken for the next place.
QString fontLine(const JapaneseFont::FontCheck& check)
{
    if (check.found)
        return QStringLiteral("%1: %2 で表示しています").arg(check.requested, check.shownWith);
    return QStringLiteral("%1: 見つかりません。代わりに %2 で表示しています")
        .arg(check.requested, check.shownWith);
}

} // namespace

// The eraser may be null, which leaves the erase button disabled. A passed opener is held by
// reference and must outlive the dialog; without one, m_opener refers to the object in
// m_ownOpener, so m_ownOpener has to be initialised first.
OptionsDialog::OptionsDialog(AppServices& services, HistoryEraser* eraser, FolderOpener* opener,
                             QWidget* parent)
    : QWidget(parent), m_services(services), m_eraser(eraser),
      m_ownOpener(opener ? nullptr : std::make_unique<DesktopFolderOpener>()),
      m_opener(opener ? *opener : *m_ownOpener)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    AccessibleRoles::set(*this, QAccessible::Dialog);
    setWindowTitle(kCaption);
    // Qt::Window keeps this a window of its own even with a parent. CustomizeWindowHint drops the
    // default decorations, so only the caption and the close button named here are asked for.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The make methods create the controls and layOut creates the close button, so both have to
    // run before connectControls, which uses those pointers. The order within each list is the
    // order from top to bottom in that column.
    layOut({makePracticeGroup(), makeJapaneseGroup(), makeHistoryGroup(), makeDataGroup()},
           {makeServerGroup(), makeFontsGroup()});
    connectControls();
    m_missSound->setFocus();
    // The server in use is tried at once, so the line says whether it can be reached.
    if (!m_services.state.HistoryServer.isEmpty())
        startCheck(PostgresAddresses::parse(m_services.state.HistoryServer).address);
}

// The boxes get their state before connectControls runs, so these setChecked calls reach no slot
// and write no file.
QGroupBox* OptionsDialog::makePracticeGroup()
{
    auto* practice = new QGroupBox(QStringLiteral("練習"), this);
    m_missSound = new QCheckBox(QStringLiteral("ミスしたときに音を鳴らす(&S)"), practice);
    m_missSound->setObjectName(QStringLiteral("MissSound"));
    m_missSound->setChecked(m_services.state.MissSound);
    m_speakGuide = new QCheckBox(QStringLiteral("音声で案内する(&V)"), practice);
    m_speakGuide->setObjectName(QStringLiteral("SpeakGuide"));
    m_speakGuide->setChecked(m_services.state.SpeakGuide);
    m_speakGuide->setAccessibleDescription(
        QStringLiteral("練習中に次のキーと指、ミス、結果を speech-dispatcher で読み上げます"));
    // Empty and hidden until setSpeakGuide has a problem to report. An option that was already on
    // when the window opens is not tried, so the note stays hidden then.
    m_speechNote = addLabel(practice, QStringLiteral("SpeechNote"), QString());
    m_speechNote->setWordWrap(true);
    m_speechNote->hide();
    auto* practiceLayout = new QVBoxLayout(practice);
    practiceLayout->addWidget(m_missSound);
    practiceLayout->addWidget(m_speakGuide);
    practiceLayout->addWidget(m_speechNote);
    return practice;
}

// Shows whose history would be erased. The name and the button's state are taken once, when the
// dialog is built.
QGroupBox* OptionsDialog::makeHistoryGroup()
{
    const AppState& state = m_services.state;
    auto* history = new QGroupBox(QStringLiteral("練習の記録"), this);
    m_keepHistory = new QCheckBox(QStringLiteral("練習の記録を残す(&K)"), history);
    m_keepHistory->setObjectName(QStringLiteral("KeepHistory"));
    m_keepHistory->setChecked(state.KeepHistory);
    m_erase = new QPushButton(QStringLiteral("履歴を消去(&D)..."), history);
    m_erase->setObjectName(QStringLiteral("EraseHistory"));
    m_erase->setAutoDefault(false);
    // Erasing needs both something to do it and a chosen user. eraseHistory tests the same two
    // conditions again, since it can be called without the button.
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
    return history;
}

// The fields show what is saved for the next start, while the line under them shows what this run
// uses. The two can differ, for example after a change made here or when a server was given at the
// start.
QGroupBox* OptionsDialog::makeServerGroup()
{
    const AppState& state = m_services.state;
    const ServerOptions::Values values = ServerOptions::read(state.DataDir);
    auto* server = new QGroupBox(QStringLiteral("記録の保存先とクラス"), this);
    server->setObjectName(QStringLiteral("HistoryServerGroup"));
    m_useServer = new QCheckBox(QStringLiteral("学校のサーバー (PostgreSQL) に記録する(&R)"), server);
    m_useServer->setObjectName(QStringLiteral("UseServer"));
    m_useServer->setChecked(values.useServer);
    const auto lineEdit = [server](const QString& name, const QString& text) {
        auto* edit = new QLineEdit(text, server);
        edit->setObjectName(name);
        return edit;
    };
    m_host = lineEdit(QStringLiteral("ServerHost"), values.address.host);
    m_port = new QSpinBox(server);
    m_port->setObjectName(QStringLiteral("ServerPort"));
    m_port->setRange(0, 65535);
    // A spin box shows this text in place of its minimum, so 0 stands for the default port and is
    // also what serverFields reads back.
    m_port->setSpecialValueText(QStringLiteral("既定 (5432)"));
    m_port->setValue(values.address.port);
    m_database = lineEdit(QStringLiteral("ServerDatabase"), values.address.database);
    m_user = lineEdit(QStringLiteral("ServerUser"), values.address.user);
    m_tls = new QComboBox(server);
    m_tls->setObjectName(QStringLiteral("ServerTls"));
    for (const auto& [text, mode] : kTlsChoices)
        m_tls->addItem(text, mode);
    // A mode without a choice of its own gets an extra entry, so that saving another field does
    // not change it. With "verify-ca" findData gives -1, the mode is added after the four choices,
    // and the search below then finds it at index 4.
    if (m_tls->findData(values.address.sslMode) < 0)
        m_tls->addItem(values.address.sslMode, values.address.sslMode);
    m_tls->setCurrentIndex(m_tls->findData(values.address.sslMode));
    m_className = lineEdit(QStringLiteral("ClassName"), values.className);
    m_className->setPlaceholderText(QStringLiteral("例: 1年2組"));
    auto* form = new QFormLayout;
    // addRow makes each field the buddy of its label, so the letter after the ampersand moves the
    // focus to that field.
    form->addRow(QStringLiteral("ホスト(&H):"), m_host);
    form->addRow(QStringLiteral("ポート(&P):"), m_port);
    form->addRow(QStringLiteral("データベース(&B):"), m_database);
    form->addRow(QStringLiteral("ユーザー(&U):"), m_user);
    form->addRow(QStringLiteral("TLS(&T):"), m_tls);
    form->addRow(QStringLiteral("クラス(&L):"), m_className);

    const QString inUse = state.HistoryServer.isEmpty()
                              ? QStringLiteral("使用中の履歴: この PC のファイル %1")
                                    .arg(QDir::toNativeSeparators(state.DataDir + HistoryStore::kFileName))
                              : QStringLiteral("使用中の履歴: サーバー %1")
                                    .arg(PostgresAddresses::parse(state.HistoryServer).address.shortText());
    m_inUse = addLabel(server, QStringLiteral("HistoryInUse"), inUse);
    m_reachable = addLabel(server, QStringLiteral("HistoryReachable"), QString());
    // Hidden until startCheck has something to say; the password button below waits for an answer
    // that calls for a password.
    m_reachable->setVisible(false);
    m_check = new QPushButton(QStringLiteral("接続を確認(&N)"), server);
    m_check->setObjectName(QStringLiteral("CheckServer"));
    m_check->setAutoDefault(false);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_reachable, 1);
    checkRow->addWidget(m_check);
    m_password = new QPushButton(QStringLiteral("パスワードを入力(&W)..."), server);
    m_password->setObjectName(QStringLiteral("EnterPassword"));
    m_password->setAutoDefault(false);
    m_password->setVisible(false);
    checkRow->addWidget(m_password);
    QStringList notes{
        QStringLiteral("保存先とクラスの変更は、次に起動したときから使われます。"
                       "パスワードは保存しません（~/.pgpass を使うか、起動したときに入力します）")};
    if (!state.HistoryServerChosen.isEmpty())
        notes.append(QStringLiteral("--history-db または KIBARIN_HISTORY_DB で指定: %1")
                         .arg(PostgresAddresses::parse(state.HistoryServerChosen).address.shortText()));
    if (!state.ClassNameChosen.isEmpty())
        notes.append(QStringLiteral("--class で指定: %1").arg(state.ClassNameChosen));
    auto* serverLayout = new QVBoxLayout(server);
    serverLayout->addWidget(m_useServer);
    serverLayout->addLayout(form);
    serverLayout->addWidget(m_inUse);
    serverLayout->addLayout(checkRow);
    serverLayout->addWidget(addLabel(server, QStringLiteral("HistoryServerNote"), notes.join(u'\n')));
    // Has to come after every field and the check button exist, because it sets the enabled state
    // of them all.
    showServerFieldsEnabled();
    return server;
}

QGroupBox* OptionsDialog::makeDataGroup()
{
    const AppState& state = m_services.state;
    auto* data = new QGroupBox(QStringLiteral("データフォルダー"), this);
    // A path has no place to wrap: it has a line of its own, as wide as it needs.
    QLabel* folder = addLabel(data, QStringLiteral("DataDir"), QDir::toNativeSeparators(state.DataDir));
    // Undoes the wrapping that addLabel turns on.
    folder->setWordWrap(false);
    // Lets the path be selected and copied, with the keyboard as well as the mouse.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_openFolder = new QPushButton(QStringLiteral("フォルダーを開く(&O)"), data);
    m_openFolder->setObjectName(QStringLiteral("OpenFolder"));
    m_openFolder->setAutoDefault(false);
    auto* openRow = new QHBoxLayout;
    openRow->addStretch();
    openRow->addWidget(m_openFolder);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(folder);
    dataLayout->addLayout(openRow);
    if (!state.DataDirChosen.isEmpty())
        dataLayout->addWidget(addLabel(data, QStringLiteral("DataDirChosen"),
                                       QStringLiteral("--data-dir または KIBARIN_DATA_DIR で指定: %1")
                                           .arg(QDir::toNativeSeparators(state.DataDirChosen))));
    return data;
}

// Names the labels Font0 and Font1 in the order of the list. The hint about installing a font
// appears once, even if both families are missing.
QGroupBox* OptionsDialog::makeFontsGroup()
{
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
    return fonts;
}

// Places the groups in two columns with the close button below. The stretch at the end of each
// column keeps the groups at the top when the other column is taller.
void OptionsDialog::layOut(const QList<QWidget*>& leftGroups, const QList<QWidget*>& rightGroups)
{
    m_close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    m_close->setObjectName(QStringLiteral("Close"));
    m_close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);

    // Two columns, so that the window stays within a school PC's screen.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    for (const auto& [column, groups] : {std::pair{left, leftGroups}, std::pair{right, rightGroups}}) {
        for (QWidget* group : groups) {
            column->addWidget(group);
            // Wide enough that the notes of the groups wrap rarely.
            group->setMinimumWidth(380);
        }
    }
    left->addStretch();
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    // Holds the window at the size its contents ask for. The user cannot resize it, but it still
    // grows when a hidden note or the password button appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Runs once, after all these controls exist. The two Japanese options are connected in
// makeJapaneseGroup instead.
void OptionsDialog::connectControls()
{
    connect(m_missSound, &QCheckBox::toggled, this, &OptionsDialog::setMissSound);
    connect(m_speakGuide, &QCheckBox::toggled, this, &OptionsDialog::setSpeakGuide);
    connect(m_keepHistory, &QCheckBox::toggled, this, &OptionsDialog::setKeepHistory);
    connect(m_erase, &QPushButton::clicked, this, &OptionsDialog::eraseHistory);
    connect(m_openFolder, &QPushButton::clicked, this, &OptionsDialog::openDataFolder);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_useServer, &QCheckBox::toggled, this, [this] {
        showServerFieldsEnabled();
        keepServerOptions();
    });
    // editingFinished also comes when a field merely loses the focus, so keepServerOptions
    // compares with the saved values before it writes.
    for (QLineEdit* edit : {m_host, m_database, m_user, m_className})
        connect(edit, &QLineEdit::editingFinished, this, &OptionsDialog::keepServerOptions);
    connect(m_port, &QSpinBox::editingFinished, this, &OptionsDialog::keepServerOptions);
    // activated comes only from the user's choice, not from an index set by code.
    connect(m_tls, &QComboBox::activated, this, &OptionsDialog::keepServerOptions);
    connect(m_check, &QPushButton::clicked, this, &OptionsDialog::checkServer);
    connect(m_password, &QPushButton::clicked, this, &OptionsDialog::enterPassword);
}

// Defined here because the objects held by unique_ptr need their full types when they are deleted,
// and the includes above supply them.
OptionsDialog::~OptionsDialog() = default;

// Connects its own controls, but only after their first values are set, so building the group
// saves nothing.
QGroupBox* OptionsDialog::makeJapaneseGroup()
{
    const AppState& state = m_services.state;
    auto* group = new QGroupBox(QStringLiteral("日本語入力練習"), this);
    group->setObjectName(QStringLiteral("JapaneseOptions"));
    auto* hepburn = new QRadioButton(QStringLiteral("ヘボン式(&E)"), group);
    hepburn->setObjectName(QStringLiteral("HepburnGuide"));
    m_kunreiGuide = new QRadioButton(QStringLiteral("訓令式(&I)"), group);
    m_kunreiGuide->setObjectName(QStringLiteral("KunreiGuide"));
    (state.KunreiGuide ? m_kunreiGuide : hepburn)->setChecked(true);
    m_singleFinalN = new QCheckBox(QStringLiteral("最後の「ん」は n ひとつでもよい(&A)"), group);
    m_singleFinalN->setObjectName(QStringLiteral("SingleFinalN"));
    m_singleFinalN->setChecked(state.SingleFinalN);

    auto* guideRow = new QHBoxLayout;
    guideRow->addWidget(addLabel(group, QStringLiteral("GuideLabel"), QStringLiteral("ローマ字の手本:")));
    guideRow->addWidget(hepburn);
    guideRow->addWidget(m_kunreiGuide);
    guideRow->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(guideRow);
    groupLayout->addWidget(m_singleFinalN);

    // The radio buttons share a parent and so exclude each other. Choosing Hepburn turns this
    // button off and sends toggled(false), so one connection covers both choices.
    connect(m_kunreiGuide, &QRadioButton::toggled, this, &OptionsDialog::setKunreiGuide);
    connect(m_singleFinalN, &QCheckBox::toggled, this, &OptionsDialog::setSingleFinalN);
    return group;
}

// When called by code with a new value, setChecked sends toggled and enters this method again. The
// inner call does the work, and the outer one then finds the state equal and returns, so the
// option is saved and spoken once. The other option setters follow the same pattern.
void OptionsDialog::setSpeakGuide(bool on)
{
    m_speakGuide->setChecked(on);
    if (m_services.state.SpeakGuide == on)
        return;
    m_services.state.SpeakGuide = on;
    keep();
    // Turned on, the speech is tried at once: a missing service or voice is said now, in a box a
    // screen reader reads, and stays written under the option.
    const QString problem = !on                 ? QString()
                            : m_services.speech ? m_services.speech->check()
                                                : QStringLiteral("この環境では音声の案内を使えません。");
    m_speechNote->setText(problem);
    m_speechNote->setVisible(!problem.isEmpty());
    // A missing speech service has already produced a problem text above, so m_services.speech is
    // not null where it is asked to speak. The option stays on even when there is a problem.
    if (!problem.isEmpty())
        m_services.boxes.warning(problem, kCaption);
    else if (on)
        m_services.speech->say(QStringLiteral("音声で案内します"));
}

void OptionsDialog::setKunreiGuide(bool on)
{
    m_kunreiGuide->setChecked(on);
    if (m_services.state.KunreiGuide == on)
        return;
    m_services.state.KunreiGuide = on;
    keep();
}

void OptionsDialog::setSingleFinalN(bool on)
{
    m_singleFinalN->setChecked(on);
    if (m_services.state.SingleFinalN == on)
        return;
    m_services.state.SingleFinalN = on;
    keep();
}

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

// The callers change AppState first, so a failed save loses nothing for this run. The warning
// names the file and says so, and it comes again at the next change that cannot be saved.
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

// Reads the fields as they stand, with outer spaces removed, whether or not they have been saved
// yet.
PostgresAddress OptionsDialog::serverFields() const
{
    PostgresAddress address;
    address.host = m_host->text().trimmed();
    address.port = m_port->value();
    address.database = m_database->text().trimmed();
    address.user = m_user->text().trimmed();
    address.sslMode = m_tls->currentData().toString();
    // A service named in the files is kept, though the window has no field for it.
    address.service = ServerOptions::read(m_services.state.DataDir).address.service;
    return address;
}

// The class name is left out, so it can be edited without a server. Also called when a check ends,
// to bring the check button back only if the server box is still ticked.
void OptionsDialog::showServerFieldsEnabled()
{
    const bool on = m_useServer->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{m_host, m_port, m_database, m_user, m_tls, m_check})
        field->setEnabled(on);
}

void OptionsDialog::keepServerOptions()
{
    ServerOptions::Values values;
    values.useServer = m_useServer->isChecked();
    values.address = serverFields();
    values.className = m_className->text().trimmed();
    // Compared with the file rather than with a copy in memory, so leaving a field unchanged
    // neither writes nor warns.
    const ServerOptions::Values kept = ServerOptions::read(m_services.state.DataDir);
    if (kept.useServer == values.useServer && kept.address == values.address &&
        kept.className == values.className)
        return;
    const AppState& state = m_services.state;
    if (ServerOptions::save(state.DataDir, values))
        return;
    m_services.boxes.warning(QStringLiteral("環境設定を保存できませんでした") + state.CrLf +
                                 OptionsStore::path(state.DataDir),
                             kCaption);
}

// Takes the typed address directly, so an edit need not be saved to be tried. With the server box
// off, it is the address in use in this run.
void OptionsDialog::checkServer()
{
    startCheck(m_useServer->isChecked() ? serverFields()
                                        : PostgresAddresses::parse(m_services.state.HistoryServer).address);
}

// Takes the address by value on purpose: enterPassword passes *m_lastChecked, and the assignment
// below deletes that object.
void OptionsDialog::startCheck(PostgresAddress address)
{
    // The disabled button is not enough to keep checks apart, as toggling the server box during
    // one enables it again, and enterPassword and the constructor come here without it.
    if (m_checking)
        return;
    const QString checked = address.shortText();
    m_lastChecked = std::make_unique<PostgresAddress>(address);
    m_checking = true;
    m_check->setEnabled(false);
    m_password->setVisible(false);
    m_reachable->setVisible(true);
    m_reachable->setText(QStringLiteral("%1 に接続しています...").arg(checked));
    // Shared by the worker and the finished handler, so it lives as long as either needs it, even
    // if the dialog is gone.
    auto result = std::make_shared<PostgresCheck>();
    // Copied here on the window's thread. The worker gets only copies and the shared result, and
    // never touches the dialog or AppState.
    const QString password = m_services.state.HistoryServerPassword;
    QThread* worker = QThread::create([address, password, result] {
        PostgresConnection connection(address, password);
        *result = connection.open();
    });
    // The thread is nobody's child: a window closed meanwhile leaves it to finish and go.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Tells the answers apart. If check 1 runs out of patience and the user starts check 2, the
    // counter is 2 when the first answer arrives with 1, and that answer is dropped. Without a
    // second check the counter is still 1 and the late answer is shown.
    const int check = ++m_checkNumber;
    connect(worker, &QThread::finished, this, [this, result, checked, check] {
        if (check != m_checkNumber)
            return;
        m_checking = false;
        showServerFieldsEnabled();
        showCheck(*result, checked);
    });
    // Started only once both finished connections are made, so even a check that fails at once is
    // reported and its thread object deleted.
    worker->start();
    // A server that hangs once connected answers neither libpq's limits nor the server's own: the
    // line says so after a while and the check can be made again (a late answer still shows).
    QTimer::singleShot(kCheckPatienceMs, this, [this, checked, check] {
        // Nothing to do if this check has already answered or a newer one is running. The worker
        // is not stopped, only no longer waited for.
        if (!m_checking || check != m_checkNumber)
            return;
        m_checking = false;
        showServerFieldsEnabled();
        m_reachable->setText(QStringLiteral("%1 から時間内に応答がありません（サーバーが止まっているか、"
                                            "ネットワークが途切れています）")
                                 .arg(checked));
    });
}

// An asker that is already set is used as it is. Otherwise one is made at the first request and
// held in m_ownAsker, so that m_asker stays valid for later ones.
void OptionsDialog::enterPassword()
{
    if (!m_asker) {
        auto own = std::make_unique<QtPasswordAsker>();
        own->setParent(this);
        m_asker = own.get();
        m_ownAsker = std::move(own);
    }
    // Asked for here on request, so the once-a-run rule of the start does not hold it back.
    bool asked = false;
    // Built by hand so that askIfNeeded sees a server that wants a password, with the message of
    // the last check as its prompt.
    PostgresCheck wanted;
    wanted.failure = PostgresFailure::PasswordNeeded;
    wanted.message = m_lastPrompt;
    // Tries the address that was last checked, not the fields, which may have been edited since.
    // startCheck takes the password from the same state that is handed to askIfNeeded.
    if (ServerPassword::askIfNeeded(wanted, m_services.state, *m_asker, asked) && m_lastChecked)
        startCheck(*m_lastChecked);
}

// Shows the message of a failed check as it came and keeps it for enterPassword. The password
// button appears only when a password is missing or wrong, since a new one would not help with any
// other failure.
void OptionsDialog::showCheck(const PostgresCheck& check, const QString& checked)
{
    m_reachable->setText(check.reachable() ? QStringLiteral("%1 に接続できます").arg(checked)
                                           : check.message);
    m_lastPrompt = check.message;
    m_password->setVisible(check.failure == PostgresFailure::PasswordNeeded ||
                           check.failure == PostgresFailure::PasswordWrong);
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
    // A late server asks whether to wait on; the dialog keeps answering meanwhile.
    QtServerWaiting waiting(this);
    // Declared after waiting and so destroyed before it, which means the scope never outlives the
    // object it refers to. It lasts until the method returns, past the erasing itself.
    const WaitingScope waitingScope(m_services.history, waiting);
    switch (m_eraser->eraseUser(state.CurrentUser)) {
    case EraseResult::Erased:
        m_services.boxes.information(QStringLiteral("履歴を消去しました"), kCaption);
        break;
    case EraseResult::StillInFile:
        // This counts as success, but the user is told that the data has not yet left the file.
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

// The opener gets the path as stored; only the warning shows it with the system's own separators.
void OptionsDialog::openDataFolder()
{
    const QString& folder = m_services.state.DataDir;
    if (!m_opener.openFolder(folder))
        m_services.boxes.warning(QStringLiteral("フォルダーを開けませんでした") + m_services.state.CrLf +
                                     QDir::toNativeSeparators(folder),
                                 kCaption);
}

// A plain QWidget does not close on Escape as a QDialog does. Only Escape without modifiers
// closes; every other key goes on to the base class.
void OptionsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The close button, Escape and the window's own close box all arrive here, so this is the one
// place that brings the title window back.
void OptionsDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_services.navigator.show(WindowId::Title);
}
