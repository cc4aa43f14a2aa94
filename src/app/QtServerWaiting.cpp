/*
 * Shows a modal box during a late answer: each keepWaiting() call opens it if needed, updates the
 * seconds, handles events and returns whether to go on. waitOver() removes the box but keeps a
 * stop, which reset() also clears.
 */
#include "app/QtServerWaiting.h"

#include <QCoreApplication>
#include <QProgressDialog>

QtServerWaiting::~QtServerWaiting()
{
    delete m_box;
}

void QtServerWaiting::reset()
{
    delete m_box;
    m_box = nullptr;
    m_stopped = false;
}

void QtServerWaiting::waitOver()
{
    delete m_box;
    m_box = nullptr;
}

bool QtServerWaiting::keepWaiting(qint64 waitedMs)
{
    // Tested before the box is made, so no new box appears once the user has stopped.
    if (m_stopped)
        return false;
    if (!m_box) {
        m_box = new QProgressDialog(m_parent);
        m_box->setObjectName(QStringLiteral("ServerWaitingBox"));
        m_box->setWindowTitle(QStringLiteral("履歴のサーバー"));
        m_box->setAccessibleName(QStringLiteral("履歴のサーバーの応答待ち"));
        m_box->setCancelButtonText(QStringLiteral("待つのをやめる(&S)"));
        m_box->setRange(0, 0);
        m_box->setMinimumDuration(0);
        m_box->setAutoClose(false);
        m_box->setAutoReset(false);
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->show();
    }
    // Whole seconds, rounded down: 2900 ms shows 2.
    m_box->setLabelText(QStringLiteral("履歴のサーバーが応答しません（%1秒）。\n"
                                       "待ち続けるか、やめて表示できるものだけを表示します。")
                            .arg(waitedMs / 1000));
    // Delivers a click on the button, so wasCanceled() is read after it.
    QCoreApplication::processEvents();
    if (m_box->wasCanceled()) {
        m_stopped = true;
        m_box->hide();
        return false;
    }
    return true;
}
