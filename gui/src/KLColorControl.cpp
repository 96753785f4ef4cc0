/*
 * Keeps a foreground and a background colour, shown on two buttons with swap and reset beside
 * them, and follows the matching colours of VNApplication. Mode 1 follows the application's mask
 * colours, other modes the ordinary ones. Picks, swaps, resets, setters and application signals
 * all end in ChangeForeground or ChangeBackground, which store, repaint and emit. State and
 * helpers sit in the private class, reached through d.
 */
#include "KLColorControl.h"

#include "KLColorDlg.h"
#include "KLShortcut.h"
#include "VNApplication.h"
#include "private/KLColorControlPrivate.h"
#include "ui_KLColorControl.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QToolButton>

#include <cmath>

KLColorControlPrivate::KLColorControlPrivate(KLColorControl* owner)
    : q(owner)
    , form(new Ui::ColorControl)
{
}

KLColorControlPrivate::~KLColorControlPrivate()
{
    delete form;
}

// The pixmap is sized in device pixels to stay sharp on scaled screens: a 16 pixel icon at ratio
// 1.5 gets 24 pixels.
void KLColorControlPrivate::PaintSwatch(QToolButton* button, const QColor& color)
{
    const qreal ratio = button->devicePixelRatioF();
    const QSize icon = button->iconSize();
    QPixmap swatch(int(std::lround(icon.width() * ratio)), int(std::lround(icon.height() * ratio)));
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}

// The equality test stops a colour from going round in circles between the control and its
// listeners. The field is set before the signals, so a slot that calls GetForeground sees the new
// colour.
void KLColorControlPrivate::ChangeForeground(const QColor& color)
{
    if (color == foreground)
        return;
    foreground = color;
    PaintSwatch(form->m_pForeground, color);
    emit q->ForegroundChanged(color);
    emit q->ForegroundChanged();
}

void KLColorControlPrivate::ChangeBackground(const QColor& color)
{
    if (color == background)
        return;
    background = color;
    PaintSwatch(form->m_pBackground, color);
    emit q->BackgroundChanged(color);
    emit q->BackgroundChanged();
}

// The signal is chosen from mode, so a disconnect must run under the same mode as its connect.
// UniqueConnection keeps repeated calls from making the slot run twice per change.
void KLColorControlPrivate::ListenForeground(bool on)
{
    VNApplication* app = VNApplication::GetInstance();
    if (!app)
        return;
    auto signal = mode == 1 ? &VNApplication::MaskForegroundChanged : &VNApplication::ForegroundChanged;
    if (on)
        QObject::connect(app, signal, q, &KLColorControl::OnAppForegroundChanged, Qt::UniqueConnection);
    else
        QObject::disconnect(app, signal, q, &KLColorControl::OnAppForegroundChanged);
}

void KLColorControlPrivate::ListenBackground(bool on)
{
    VNApplication* app = VNApplication::GetInstance();
    if (!app)
        return;
    auto signal = mode == 1 ? &VNApplication::MaskBackgroundChanged : &VNApplication::BackgroundChanged;
    if (on)
        QObject::connect(app, signal, q, &KLColorControl::OnAppBackgroundChanged, Qt::UniqueConnection);
    else
        QObject::disconnect(app, signal, q, &KLColorControl::OnAppBackgroundChanged);
}

// Switches mode for the duration of the call, because ListenForeground and ListenBackground choose
// their signals by it, then restores it.
void KLColorControlPrivate::Listen(KLColorControl::ColorMode listened, bool on)
{
    const KLColorControl::ColorMode current = mode;
    mode = listened;
    ListenForeground(on);
    ListenBackground(on);
    mode = current;
}

// Returns an invalid colour on cancel and for modes other than 0 and 1; callers then keep the old
// colour.
QColor KLColorControlPrivate::Pick(const QColor& initial, const QString& title) const
{
    KLColorDlg dialog(initial, q);
    dialog.setWindowTitle(title);
    if (dialog.Exec() != 1)
        return QColor();
    const QColor picked = dialog.CurrentColor();
    if (mode == 0)
        return picked;
    if (mode == 1) {
        // The weights of qGray, in integer arithmetic.
        const int grey = (11 * picked.red() + 16 * picked.green() + 5 * picked.blue()) / 32;
        // The weights add up to 32, so white stays 255 and no result exceeds it. For example,
        // (200, 100, 50) gives 4050 / 32 = 126.
        return QColor(grey, grey, grey, 255);
    }
    return QColor();
}

KLColorControl::KLColorControl(QWidget* parent)
    : QWidget(parent)
    , d(new KLColorControlPrivate(this))
{
    d->form->setupUi(this);
    d->form->m_pForeground->setObjectName(QStringLiteral("FOREGROUND"));
    d->form->m_pBackground->setObjectName(QStringLiteral("BACKGROUND"));
    d->form->m_pReset->setIcon(QIcon(QStringLiteral("theme:toolbar_color_reset.png")));
    d->form->m_pSwap->setIcon(QIcon(QStringLiteral("theme:toolbar_color_swap.png")));
    connect(d->form->m_pForeground, &QToolButton::clicked, this, &KLColorControl::OnForeground);
    connect(d->form->m_pBackground, &QToolButton::clicked, this, &KLColorControl::OnBackground);
    connect(d->form->m_pSwap, &QToolButton::clicked, this, &KLColorControl::OnSwap);
    connect(d->form->m_pReset, &QToolButton::clicked, this, &KLColorControl::OnReset);
    auto* swapKey = new KLShortcut(d->form->m_pSwap, QKeySequence(Qt::Key_X));
    // The X key goes through click(), so it has no effect while the swap button is disabled.
    connect(swapKey, &KLShortcut::Activated, d->form->m_pSwap, &QToolButton::click);
    d->Listen(0, true);
    d->background = VNApplication::GetBackground();
    d->foreground = VNApplication::GetForeground();
    KLColorControlPrivate::PaintSwatch(d->form->m_pBackground, d->background);
    KLColorControlPrivate::PaintSwatch(d->form->m_pForeground, d->foreground);
}

KLColorControl::~KLColorControl()
{
    delete d;
}

QColor KLColorControl::GetForeground() const
{
    return d->foreground;
}

QColor KLColorControl::GetBackground() const
{
    return d->background;
}

KLColorControl::ColorMode KLColorControl::GetMode() const
{
    return d->mode;
}

// The old signals are disconnected before mode changes. The fields are then assigned directly, so
// listeners get ModeChanged alone and have to read both colours again.
void KLColorControl::SetMode(ColorMode mode)
{
    if (mode == d->mode)
        return;
    d->Listen(d->mode, false);
    d->mode = mode;
    d->Listen(mode, true);
    if (mode == 1) {
        d->background = VNApplication::GetMaskBackground();
        d->foreground = VNApplication::GetMaskForeground();
    } else {
        d->background = VNApplication::GetBackground();
        d->foreground = VNApplication::GetForeground();
    }
    KLColorControlPrivate::PaintSwatch(d->form->m_pBackground, d->background);
    KLColorControlPrivate::PaintSwatch(d->form->m_pForeground, d->foreground);
    emit ModeChanged();
}

void KLColorControl::SetBackground(QColor background)
{
    d->ChangeBackground(background);
}

void KLColorControl::SetForeground(QColor foreground)
{
    d->ChangeForeground(foreground);
}

void KLColorControl::OnReset()
{
    const bool mask = d->mode == 1;
    d->ChangeForeground(mask ? Qt::white : Qt::black);
    d->ChangeBackground(mask ? Qt::black : Qt::white);
}

// The background is copied first because the next call overwrites it. Between the two changes both
// colours are equal: black on white passes through black on black before it becomes white on
// black.
void KLColorControl::OnSwap()
{
    const QColor oldBackground = d->background;
    d->ChangeBackground(d->foreground);
    d->ChangeForeground(oldBackground);
}

void KLColorControl::OnBackground()
{
    const QColor picked = d->Pick(d->background, tr("Select a background color"));
    if (picked.isValid())
        SetBackground(picked);
}

void KLColorControl::OnForeground()
{
    const QColor picked = d->Pick(d->foreground, tr("Select a foreground color"));
    if (picked.isValid())
        SetForeground(picked);
}

// The application signal is disconnected while the colour changes, so a BackgroundChanged slot
// that writes the colour back to the application does not re-enter here.
void KLColorControl::OnAppBackgroundChanged()
{
    d->ListenBackground(false);
    d->ChangeBackground(d->mode == 1 ? VNApplication::GetMaskBackground() : VNApplication::GetBackground());
    d->ListenBackground(true);
}

void KLColorControl::OnAppForegroundChanged()
{
    d->ListenForeground(false);
    d->ChangeForeground(d->mode == 1 ? VNApplication::GetMaskForeground() : VNApplication::GetForeground());
    d->ListenForeground(true);
}
