/*
 * Builds the whole version window in its constructor: two bordered labels, the icon and one
 * button, all at fixed positions. The size and the place on the screen are settled last, from what
 * was put in. The button closes the window; whether that also deletes it is up to the code that
 * creates it, as Ttitle does with Qt::WA_DeleteOnClose.
 */
#include "app/Tabout.h"

#include "app/ProgramVersion.h"
#include "look/AccessibleRoles.h"
#include "look/AssetImages.h"
#include "look/JapaneseFont.h"
#include "look/WindowLook.h"

#include <QLabel>
#include <QPushButton>

namespace {

// A plain frame is drawn in the WindowText colour, so black sets both the text and the border. The
// white shows only because the label fills its own background.
QLabel* whiteBorderedLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

Tabout::Tabout(const QString& programFolder, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tabout"));
    AccessibleRoles::set(*this, QAccessible::Dialog);
    WindowLook::setUpWindow(*this, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), QSize(287, 153), WindowLook::kDialogGrey,
                            WindowLook::Frame::ToolWindow);

    // Both labels are sized to their text, as their fixed single border shows.
    m_label1 = whiteBorderedLabel(this, QStringLiteral("Label1"), QStringLiteral(" Kibarin "));
    // Set before adjustSize(), which measures the text in the label's current font.
    QFont gothic(JapaneseFont::kGothic);
    gothic.setPointSizeF(10.8);
    m_label1->setFont(gothic);
    m_label1->adjustSize();
    m_label1->move(80, 24);

    m_label2 = whiteBorderedLabel(this, QStringLiteral("Label2"),
                                  QStringLiteral(" Version  ：  ") + ProgramVersion::kText + u' ');
    m_label2->adjustSize();
    m_label2->move(80, 56);

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAccessibleName(QStringLiteral("Kibarin のアイコン"));
    m_image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_image1->setLineWidth(1);
    m_image1->setScaledContents(true);
    // Scaled contents stretch the pixmap to the label's inside: 49 less a 1-pixel border on each
    // side leaves 47 by 47.
    m_image1->setPixmap(AssetImages(programFolder).pixmap(AssetImages::Asset::Icon, devicePixelRatioF()));
    m_image1->setGeometry(16, 24, 49, 49);

    m_command1 = WindowLook::placeButton(this, QStringLiteral("Command1"), QStringLiteral("ＯＫ"),
                                         QRect(120, 120, 57, 25));
    // Outside a dialog a default button only takes Enter while it has the focus; it is the one
    // control here that can hold the focus, so it always has it.
    m_command1->setDefault(true);
    m_command1->setFocus();
    connect(m_command1, &QPushButton::clicked, this, &Tabout::Command1_Click);

    // Comes after all children are placed; centring follows, since it depends on the final size.
    WindowLook::fitClientToChildren(*this);
    WindowLook::centreOnScreen(*this);
}

void Tabout::Command1_Click()
{
    close();
}
