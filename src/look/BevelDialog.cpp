/*
 * Turns what a subclass hands over (framed controls, a default button, a cancel button) into
 * painting, key handling and closing. The controls and buttons are held through QPointer, so a
 * deleted one reads as null and is passed over. A close request goes through only after
 * closeDialog() or when there is no cancel button; otherwise it becomes a click of that button.
 */
#include "look/BevelDialog.h"

#include "look/AccessibleRoles.h"

#include "look/Bevel.h"
#include "look/WindowLook.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

BevelDialog::BevelDialog(QWidget* parent) : QWidget(parent)
{
    AccessibleRoles::set(*this, QAccessible::Dialog);
}

void BevelDialog::setBevels(std::vector<FramedControl> bevels)
{
    m_bevels = std::move(bevels);
    update();
}

void BevelDialog::setUpFrame(const QString& caption, QSize outerSize)
{
    WindowLook::setUpWindow(*this, caption, outerSize, WindowLook::kDialogGrey,
                            WindowLook::Frame::FixedNoControlBox);
}

void BevelDialog::setDefaultButton(QPushButton* button)
{
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void BevelDialog::setCancelButton(QPushButton* button)
{
    m_cancelButton = button;
}

void BevelDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Declared after the painter so that it is destroyed first, while the painter whose state it
    // puts back still exists.
    DrawSurface surface(painter, *this);
    for (const FramedControl& framed : m_bevels) {
        if (framed.control)
            DrawBevel(surface, *framed.control, framed.depth);
    }
}

void BevelDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void BevelDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A dialog hidden and shown again stays where the user moved it.
    if (m_shown)
        return;
    m_shown = true;
    WindowLook::centreOnScreen(*this);
}

void BevelDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_defaultButton) {
            // A disabled button ignores click(), yet the key is still used up here.
            m_defaultButton->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_cancelButton) {
            m_cancelButton->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void BevelDialog::closeDialog()
{
    // Set before close(), which runs closeEvent() at once; it is not reset, so later closes go
    // through too.
    m_closingOnPurpose = true;
    close();
}

void BevelDialog::closeEvent(QCloseEvent* event)
{
    if (m_closingOnPurpose || !m_cancelButton) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    // Queued, because the cancel button closes the dialog, which cannot start inside this close.
    QMetaObject::invokeMethod(m_cancelButton.data(), &QAbstractButton::click, Qt::QueuedConnection);
}
