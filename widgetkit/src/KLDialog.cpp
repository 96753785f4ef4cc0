/*
 * Shows dialogs, either like a plain window or through Exec, which blocks its caller in a nested
 * event loop. Accept, Reject and Done all go through Finish, which hides the dialog, ends that
 * loop and stores the result Exec hands back. Escape and a window close end in Reject. Showing the
 * dialog centres it and then passes the chosen place to the placement helper.
 */
#include "KLDialog.h"

#include "KLDialogPrivate.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

// Shared by all dialogs; stored and returned here without taking ownership.
QWidget* KLDialog::m_pTopLevel = nullptr;

KLDialog::KLDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLWidget(parent, flags | Qt::Dialog)
    , d(new KLDialogPrivate)
{
    setWindowOpacity(1.0);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &KLDialog::OnCommitDataRequest);
}

KLDialog::~KLDialog()
{
    // The caller of a running Exec would otherwise wait on a loop nobody ends;
    // Exec sees the dialog gone and returns 0.
    if (d->runningLoop)
        d->runningLoop->exit(0);
    delete d;
}

int KLDialog::Result() const
{
    return d->result;
}

void KLDialog::SetResult(int result)
{
    d->result = result;
}

void KLDialog::SetTopLevelWidget(QWidget* widget)
{
    m_pTopLevel = widget;
}

QWidget* KLDialog::GetTopLevelWidget()
{
    return m_pTopLevel;
}

int KLDialog::Exec()
{
    // A close inside the loop must not delete the dialog while Exec still uses it, so the
    // attribute is taken off here and honoured by hand at the end.
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_SetWindowModality, true);
    const bool wasShowModal = testAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_ShowModal, true);
    d->result = 0;
    show();

    QEventLoop loop;
    d->runningLoop = &loop;
    QPointer<KLDialog> guard(this);
    loop.exec(QEventLoop::DialogExec);
    // The dialog was deleted inside the loop: no member may be touched any more, not even d.
    if (!guard)
        return 0;

    // The loop is a local of this call; a pointer left behind would make a later Finish or the
    // destructor use a dead object.
    d->runningLoop = nullptr;
    setAttribute(Qt::WA_ShowModal, wasShowModal);
    // Copied first, because the delete below takes d with it.
    const int result = d->result;
    if (deleteOnClose)
        delete this;
    return result;
}

void KLDialog::Finish(int result)
{
    hide();
    // exit only asks the loop to stop. Exec goes on after control has returned to the loop, so the
    // result stored below and the signals sent by the callers still come before Exec returns.
    if (d->runningLoop)
        d->runningLoop->exit(0);
    d->result = result;
}

void KLDialog::Accept()
{
    Finish(1);
    emit Finished(1);
    emit Accepted();
}

void KLDialog::Reject()
{
    Finish(0);
    emit Finished(0);
    emit Rejected();
}

// Codes other than 1 and 0 send Finished alone.
void KLDialog::Done(int code)
{
    Finish(code);
    emit Finished(code);
    if (code == 1)
        emit Accepted();
    else if (code == 0)
        emit Rejected();
}

void KLDialog::OnCommitDataRequest(QSessionManager& manager)
{
    CommitDataRequest(manager);
}

void KLDialog::CommitDataRequest(QSessionManager&)
{
    // Outside Exec the dialog stays open when the session ends.
    if (d->runningLoop)
        close();
}

void KLDialog::timerEvent(QTimerEvent* event)
{
    KLWidget::timerEvent(event);
}

void KLDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Enter on the keypad carries KeypadModifier, so it needs this exception to the rule that keys
    // with modifiers are passed on.
    const bool keypadEnter = modifiers == Qt::KeypadModifier && event->key() == Qt::Key_Enter;
    if (modifiers != Qt::NoModifier && !keypadEnter)
    {
        event->ignore();
        return;
    }
    switch (event->key())
    {
    case Qt::Key_Escape:
        Reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        for (QPushButton* button : buttons)
        {
            if (button->isDefault() && button->isVisible())
            {
                // A disabled default button still uses up the key, and the search stops at it.
                if (button->isEnabled())
                    button->click();
                break;
            }
        }
        break;
    }
    default:
        event->ignore();
        break;
    }
}

void KLDialog::closeEvent(QCloseEvent* event)
{
    if (!isVisible())
    {
        event->accept();
        return;
    }
    // A slot on the signals of Reject may delete the dialog, so it is checked before isVisible. If
    // Reject left it on the screen, the close is refused.
    QPointer<KLDialog> guard(this);
    Reject();
    if (guard && isVisible())
        event->ignore();
}

void KLDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
    {
        const Qt::WindowStates state = windowState();
        AdjustPosition(parentWidget());
        // The move in AdjustPosition sets WA_Moved; with it left on, the next show would not
        // centre the dialog again.
        setAttribute(Qt::WA_Moved, false);
        if (state != windowState())
            setWindowState(state);
    }
    if (!event->spontaneous())
        d->placement.Place(this);
    KLWidget::showEvent(event);
}

void KLDialog::AdjustPosition(QWidget* w)
{
    if (w)
        w = w->window();
    QScreen* screen = nullptr;
    // With no parent and several screens, the screen under the cursor is taken.
    if (w)
        screen = w->screen();
    else if (QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->virtualSiblings().size() > 1)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();

    // The dialog is frameless: its geometry is all it shows, so it is centred
    // as it is, with no allowance for a native frame.
    QPoint centre;
    if (w)
        centre = w->mapToGlobal(QPoint(0, 0)) + QPoint(w->width() / 2, w->height() / 2);
    else
        centre = QPoint(area.x() + area.width() / 2, area.y() + area.height() / 2);
    QPoint p = centre - QPoint(width() / 2, height() / 2);

    // Right and bottom are corrected before left and top, so a dialog larger than the area keeps
    // its top left corner in view. With an area 1920 wide from 0, a dialog 400 wide at x 1600
    // would end at 2000 and is moved to 1520.
    if (p.x() + width() > area.x() + area.width())
        p.setX(area.x() + area.width() - width());
    if (p.x() < area.x())
        p.setX(area.x());
    if (p.y() + height() > area.y() + area.height())
        p.setY(area.y() + area.height() - height());
    if (p.y() < area.y())
        p.setY(area.y());
    move(p);
}
