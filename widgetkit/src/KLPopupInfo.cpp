/*
 * Shows a short-lived information window with a picture, a text or both, which takes no input and
 * closes by itself. ShowTextPopup builds the window with Create, gets the area to cover from
 * PopupArea and leaves the position to KLPopupPlacement; the content must be in place and the size
 * set before that, since placement reads the size. When the fade reports state 2, a display timer
 * starts, and its timeout closes the window. Hiding the parent widget closes it early.
 */
#include "KLPopupInfo.h"

#include "KLPopupInfoPrivate.h"
#include "KLTitleBar.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

// Tests the flags in a fixed order per axis, so left wins over centre and right, and an axis
// without a flag falls back to the left or top edge. QRect::right() is left + width - 1: for an
// area 100 wide starting at 0 and a popup 20 wide, x2 is 99, centring gives 99 / 2 - 10 = 39 and
// right alignment gives 79.
QPoint KLPopupPlacement::InArea(const QRect& area, const QSize& size, int alignment)
{
    const int x1 = area.left(), y1 = area.top(), x2 = area.right(), y2 = area.bottom();
    int x = x1;
    int y = y1;
    if (alignment & Qt::AlignLeft)
        x = x1;
    else if (alignment & Qt::AlignHCenter)
        x = (x1 + x2) / 2 - size.width() / 2;
    else if (alignment & Qt::AlignRight)
        x = x2 - size.width();
    if (alignment & Qt::AlignTop)
        y = y1;
    else if (alignment & Qt::AlignVCenter)
        y = (y1 + y2) / 2 - size.height() / 2;
    else if (alignment & Qt::AlignBottom)
        y = y2 - size.height();
    return QPoint(x, y);
}

// Here the alignment names the part of the popup that touches the anchor, not a side of some area.
// With anchor (200, 100), size 80x30 and AlignRight | AlignBottom the result is (120, 70), so the
// popup lies up and to the left of the point. Without a flag the anchor is the top left corner.
QPoint KLPopupPlacement::AtAnchor(const QPoint& anchor, const QSize& size, int alignment)
{
    int x = anchor.x();
    int y = anchor.y();
    if (alignment & Qt::AlignHCenter)
        x = anchor.x() - size.width() / 2;
    else if (alignment & Qt::AlignRight)
        x = anchor.x() - size.width();
    if (alignment & Qt::AlignVCenter)
        y = anchor.y() - size.height() / 2;
    else if (alignment & Qt::AlignBottom)
        y = anchor.y() - size.height();
    return QPoint(x, y);
}

KLPopupInfo::KLPopupInfo(QWidget* parent)
    : KLWidget(parent, Qt::Window | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    , d(new KLPopupInfoPrivate(this))
{
    TitleBar()->hide();
    connect(this, &KLWidget::FadeStateChanged, this, &KLPopupInfo::OnFadeStateChanged);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    IgnoreTitleMove(true);
    IgnoreResize(true);
    setWindowOpacity(0.0);
    // Watching the parent lets eventFilter close the popup together with it.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

KLPopupInfo::~KLPopupInfo()
{
    delete d;
    d = nullptr;
}

// Sets how long the popup stays up after fade state 2, in milliseconds. A display timer that is
// already running keeps its old interval.
void KLPopupInfo::SetFullIntensifyTime(int ms)
{
    d->displayTime = ms;
}

void KLPopupInfo::OnFadeStateChanged(int state)
{
    if (state != 2)
        return;
    // An id of -1 means that no timer runs. Killing the old one first makes a repeated state 2
    // restart the display time instead of leaving two timers behind.
    if (d->displayTimer != -1)
        killTimer(d->displayTimer);
    d->displayTimer = startTimer(d->displayTime, Qt::CoarseTimer);
}

void KLPopupInfo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->displayTimer)
    {
        // Starts the fade-out (or closes at once when already transparent;
        // the deletion on close is deferred). The display timer dies only
        // afterwards, so the fade timer never takes over its id.
        close();
        killTimer(d->displayTimer);
        d->displayTimer = -1;
    }
    KLWidget::timerEvent(event);
}

bool KLPopupInfo::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and still goes to the base class. close() does not free the
    // object at once even with WA_DeleteOnClose, so CancelFadeAction can still be called after it.
    if (d && watched == parentWidget() && event->type() == QEvent::Hide)
    {
        close();
        CancelFadeAction(false);
    }
    return KLWidget::eventFilter(watched, event);
}

void KLPopupInfo::enterEvent(QEvent* event)
{
    KLWidget::enterEvent(event);
}

void KLPopupInfo::leaveEvent(QEvent* event)
{
    KLWidget::leaveEvent(event);
}

// Returns the popup hidden and unplaced. With WA_DeleteOnClose it deletes itself once closed, so a
// caller must not keep the pointer beyond that. A null pixmap or an empty text simply gets no
// label.
KLPopupInfo* KLPopupInfo::Create(const QString& text, const QPixmap& pixmap, QWidget* parent, int displayTime,
                                 int intensifyTime, int fadeTime)
{
    auto* popup = new KLPopupInfo(parent);
    popup->SetIntensifyTime(intensifyTime);
    popup->SetFadeTime(fadeTime);
    popup->SetFullIntensifyTime(displayTime);
    popup->setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(popup->Content());
    if (!pixmap.isNull())
    {
        auto* picture = new QLabel(popup);
        picture->setPixmap(pixmap);
        grid->addWidget(picture, 0, 0);
    }
    if (!text.isEmpty())
    {
        auto* label = new QLabel(text, popup);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(label, 0, 1);
    }
    // A window that was never shown has not been fitted to its content yet, and the callers place
    // it by size() before show().
    popup->resize(popup->sizeHint());
    return popup;
}

namespace
{
// Returns the target area in global coordinates and, when there is a parent, also puts the popup
// back to hidden and fully transparent. A 300x200 parent at global (50, 60) gives the corners (50,
// 60) and (349, 259). Without a parent it is the free area of the primary screen, or a null
// rectangle if there is no screen.
QRect PopupArea(KLPopupInfo* popup, QWidget* parent)
{
    if (parent)
    {
        popup->setWindowOpacity(0.0);
        popup->hide();
        const QRect r = parent->rect();
        return QRect(parent->mapToGlobal(r.topLeft()), parent->mapToGlobal(r.bottomRight()));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

void KLPopupInfo::ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment, QWidget* parent,
                                int displayTime, int intensifyTime, int fadeTime)
{
    KLPopupInfo* popup = Create(text, pixmap, parent, displayTime, intensifyTime, fadeTime);
    const QRect area = PopupArea(popup, parent);
    popup->move(KLPopupPlacement::InArea(area, popup->size(), alignment));
    popup->show();
    popup->raise();
}

void KLPopupInfo::ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment, const QPoint& anchor,
                                QWidget* parent, int displayTime, int intensifyTime, int fadeTime)
{
    KLPopupInfo* popup = Create(text, pixmap, parent, displayTime, intensifyTime, fadeTime);
    // The rectangle is not needed, as the anchor decides the position; the call is made for its
    // reset of opacity and visibility.
    PopupArea(popup, parent);
    popup->move(KLPopupPlacement::AtAnchor(anchor, popup->size(), alignment));
    popup->show();
    popup->raise();
}
