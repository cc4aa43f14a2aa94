/*
 * Runs the title window, from which the rest of the program is reached. The constructor builds the
 * menus, lets Startup::run() fill the shared state, and then uses the folder found there for the
 * pictures. Each menu passes the index of the chosen item to its own handler, which mostly hides
 * this window and asks the navigator for the next one. Help and the version window instead open
 * beside the title window, which stays visible, and are deleted with it.
 */
#include "app/Ttitle.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HelpIndex.h"
#include "app/HelpViewer.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "app/ProgramVersion.h"
#include "app/Startup.h"
#include "app/Tabout.h"
#include "look/AssetImages.h"
#include "look/WindowLook.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

namespace {
// Marks a separator in the item lists given to makeMenu(). It still takes up an index, so the
// handlers' case numbers skip it: in the first menu the items are 0, 2 and 4.
const QString kSeparator = QStringLiteral("-");
// 50 twips at 96 dots per inch, the banner's offset to the right of the centre.
constexpr int kBannerOffset = 3;
} // namespace

Ttitle::Ttitle(AppServices& services, const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("Ttitle"));
    WindowLook::setUpWindow(*this, QStringLiteral("Kibarin  Ver ") + ProgramVersion::kText, QSize(322, 178),
                            Qt::black, WindowLook::Frame::FixedWithControlBox);
    // Black is the colour of the client area only; the menu bar keeps the desktop's colours.
    setPalette(QPalette());
    setAutoFillBackground(false);

    // The black area is a widget of its own, so that its palette does not reach the menu bar.
    // makePicture() and placePictures() work on it through centralWidget(), so it must be set
    // before they are called.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    client->setAutoFillBackground(true);
    client->setFixedSize(kClientSize);
    setCentralWidget(client);

    // Keeps the menu bar inside the window on desktops that would show it in a global bar.
    menuBar()->setNativeMenuBar(false);
    makeMenu(QStringLiteral("M1"), QStringLiteral("練習(&L)"),
             {QStringLiteral("練習開始(&L)"), kSeparator, QStringLiteral("ユーザー登録(&U)"), kSeparator,
              QStringLiteral("終了(&E)")},
             &Ttitle::M1_1_Click);
    makeMenu(
        QStringLiteral("M2"), QStringLiteral("成績(&S)"),
        {QStringLiteral("成績表示(&L)"), QStringLiteral("成績印刷(&P)"), QStringLiteral("クラス成績(&C)")},
        &Ttitle::M2_1_Click);
    makeMenu(QStringLiteral("M3"), QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"),
             {QStringLiteral("ﾌｧｲﾙｴﾃﾞｨﾄ(&F)"), QStringLiteral("環境設定(&E)")}, &Ttitle::M3_1_Click);
    makeMenu(QStringLiteral("M4"), QStringLiteral("ﾍﾙﾌﾟ(&H)"),
             {QStringLiteral("目次(&C)"), QStringLiteral("ｷｰﾜｰﾄﾞで検索(&S)...."), kSeparator,
              QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)")},
             &Ttitle::M4_1_Click);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Must come before the pictures are loaded: it sets state.AppDir, the folder they are read
    // from. Its report is kept until the window is complete.
    const Startup::Report startup = Startup::run(m_services.state, m_services.settings, programFolder);

    const AssetImages assets(m_services.state.AppDir);
    const qreal ratio = devicePixelRatioF();
    m_picture1 = makePicture(QStringLiteral("Picture1"), assets.pixmap(AssetImages::Asset::Logo, ratio),
                             AssetImages::expectedSize(AssetImages::Asset::Logo), 32);
    m_picture2 = makePicture(QStringLiteral("Picture2"), assets.pixmap(AssetImages::Asset::Banner, ratio),
                             AssetImages::expectedSize(AssetImages::Asset::Banner), 144);
    m_picture1->setAccessibleName(QStringLiteral("Kibarin のマーク"));
    m_picture2->setAccessibleName(QStringLiteral("Kibarin の題字"));
    placePictures();

    // The size must be final before the window is centred.
    adjustSize();
    WindowLook::centreOnScreen(*this);

    // Told once, before the first window: the program still runs, but keeps nothing.
    for (const QString& problem : {startup.dataFolderProblem, startup.settingsFileProblem}) {
        if (!problem.isEmpty())
            m_services.boxes.warning(problem, QStringLiteral("Kibarin"));
    }
    // Only stored here, unlike the two problems above; the caller fetches it through
    // networkFolderWarning().
    m_networkFolderWarning = startup.networkFolderWarning;
}

const QString& Ttitle::networkFolderWarning() const
{
    return m_networkFolderWarning;
}

Ttitle::~Ttitle()
{
    // The version window and the help viewer are windows of their own, not children.
    delete m_about.data();
    // Either pointer may be null, which delete accepts.
    delete m_help.data();
}

Tabout* Ttitle::versionWindow() const
{
    return m_about;
}

HelpViewer* Ttitle::helpViewer() const
{
    return m_help;
}

// Makes a grey-bordered label on the black client area. The left position of 0 is provisional:
// placePictures() sets it once both labels exist, and keeps the top given here.
QLabel* Ttitle::makePicture(const QString& name, const QPixmap& pixmap, QSize nominal, int top)
{
    auto* picture = new QLabel(centralWidget());
    picture->setObjectName(name);
    picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture->setLineWidth(1);
    QPalette palette = picture->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    picture->setPalette(palette);
    picture->setAutoFillBackground(true);
    // Sized to its picture; a missing picture leaves an empty box of the size it would have had.
    const QSize inner = pixmap.isNull() ? nominal : pixmap.deviceIndependentSize().toSize();
    if (!pixmap.isNull())
        picture->setPixmap(pixmap);
    // The extra 2 pixels each way hold the 1-pixel border on both sides; placePictures() takes
    // them off again.
    picture->setGeometry(0, top, inner.width() + 2, inner.height() + 2);
    return picture;
}

// Centres by the picture's width without its border. In a client area 320 wide, a picture 200 wide
// goes to (320 - 200) / 2 = 60, and a banner of that width to 63.
void Ttitle::placePictures()
{
    const int clientWidth = centralWidget()->width();
    const int innerWidth1 = m_picture1->width() - 2;
    const int innerWidth2 = m_picture2->width() - 2;
    m_picture1->move((clientWidth - innerWidth1) / 2, m_picture1->y());
    m_picture2->move((clientWidth - innerWidth2) / 2 + kBannerOffset, m_picture2->y());
}

// Adds one menu and connects its items to a single handler. An item's place in the list is both
// its object name, such as M1_1(2), and the handler's argument, so inserting or moving an entry
// means changing the case numbers in that handler too.
QMenu* Ttitle::makeMenu(const QString& name, const QString& caption, const QStringList& items,
                        void (Ttitle::*click)(int))
{
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    for (int index = 0; index < items.size(); ++index) {
        QAction* item = items[index] == kSeparator ? menu->addSeparator() : menu->addAction(items[index]);
        item->setObjectName(name + QStringLiteral("_1(%1)").arg(index));
        // The index is captured by value, as the loop variable changes and is gone by the time an
        // item is chosen.
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, click, index] { (this->*click)(index); });
    }
    return menu;
}

void Ttitle::M1_1_Click(int index)
{
    switch (index) {
    case 0:
        hide();
        // Practice and scores both start at the user selection; this value, 1 here and 2 in
        // M2_1_Click(), tells them apart. It is set before the navigator is called, so that it is
        // already in place when that window opens.
        m_services.state.AfterSignIn = 1;
        m_services.navigator.show(WindowId::UserSelection);
        break;
    case 2:
        hide();
        m_services.navigator.show(WindowId::Registration);
        break;
    case 4:
        // Only asks for the end; whoever is connected to the signal carries it out. The window is
        // not hidden here.
        Q_EMIT endProgramRequested();
        break;
    default:
        break;
    }
}

void Ttitle::M2_1_Click(int index)
{
    if (index == 0) {
        hide();
        m_services.state.AfterSignIn = 2;
        m_services.navigator.show(WindowId::UserSelection);
    } else if (index == 1) {
        // The report lists the users itself; it opens on the signed-in one.
        hide();
        m_services.navigator.show(WindowId::Report);
    } else if (index == 2) {
        hide();
        m_services.navigator.show(WindowId::ClassView);
    }
}

void Ttitle::M3_1_Click(int index)
{
    hide();
    // The menu has just two items and no separator, so an index other than 0 means the settings.
    m_services.navigator.show(index == 0 ? WindowId::WordEditor : WindowId::Options);
}

void Ttitle::M4_1_Click(int index)
{
    // Index 2 is the separator. Nothing here hides the title window, as these windows open beside
    // it.
    switch (index) {
    case 0:
        showHelp(HelpStart::Contents);
        break;
    case 1:
        showHelp(HelpStart::KeywordSearch);
        break;
    case 3:
        showVersionWindow();
        break;
    default:
        break;
    }
}

void Ttitle::showHelp(HelpStart start)
{
    // A visible viewer is reused without reading the help file again; otherwise a new one is built
    // from a freshly loaded index.
    if (!m_help || !m_help->isVisible()) {
        const QString folder = m_services.state.AppDir + QStringLiteral("help/");
        std::optional<HelpIndex> index = HelpIndex::load(folder + QStringLiteral("KBR.HLP"));
        if (!index) {
            m_services.boxes.warning(QStringLiteral("ヘルプファイル KBR.HLP が見つかりません"),
                                     QStringLiteral("ﾍﾙﾌﾟ"));
            return;
        }
        // Comes after the load has succeeded, and removes a viewer that is closed but not yet
        // deleted, before its pointer is overwritten.
        delete m_help.data();
        // Has no parent, so it is an independent window that the destructor has to delete. The
        // index is moved into the viewer and must not be used afterwards.
        m_help = new HelpViewer(std::move(*index), folder, m_services.boxes);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Applies to a viewer already open as well, so choosing the other help item switches the view
    // in the same window.
    if (start == HelpStart::Contents)
        m_help->showContents();
    else
        m_help->showKeywordSearch();
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void Ttitle::showVersionWindow()
{
    // A version window that was closed may still wait for its deletion; only an open one is
    // brought to the front.
    if (!m_about || !m_about->isVisible()) {
        delete m_about.data();
        m_about = new Tabout(m_services.state.AppDir);
        // Makes the close() in Tabout::Command1_Click() delete the window instead of only hiding
        // it.
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_about->show();
    // show() changes nothing for a window already visible, so raising and activating are what
    // bring it forward.
    m_about->raise();
    m_about->activateWindow();
}
